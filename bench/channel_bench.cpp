// Client-side cost of a submission through CBaixinhttpSMS (HTTP form) and CImobileSMS (SOAP
// "Service1") against a plain libcurl loop that sends the same requests: 100,000 numbers in
// batches of 200 (500 requests per iteration, three iterations) to the in-process sandbox. The
// plain loop opens one connection per request, as CBaixinhttpSMS does (the SOAP proxy keeps its
// connection between calls); the two sides take turns request by request.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "channels/baixin_http_sms.h"
#include "channels/imobile_sms.h"
#include "channels/soap_envelope.h"
#include "channels/soap_service1_proxy.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"

using namespace mervane::bench;

namespace {

using namespace mervane;

constexpr int kNumbers = 100000;
constexpr int kBatch = 200;
constexpr int kRequests = kNumbers / kBatch;
constexpr const char* kText = "Mervane-channel-benchmark-message";

// The sandbox with one Baixin account that never runs dry, and a program folder pointing at it.
struct Bench {
    Bench() {
        sandbox::AddBaixin(server);
        sandbox::AddSoapServices(server);
        server.AddAccount("CBaixinhttpSMS", {"bench", "pw", "", 1'000'000'000'000LL});
        server.AddAccount(sandbox::kSoapImobileSms, {"bench", "pw", "", 1'000'000'000'000LL});
        server.Start();
        port = server.Port("CBaixinhttpSMS", "Server");
        soapPort = server.Port(sandbox::kSoapImobileSms, sandbox::kSoapServer);
        home = std::filesystem::temp_directory_path() /
               ("mervane_channel_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(home / "Parameter");
        std::ofstream(home / "Parameter" / "providers.ini", std::ios::binary)
            << "[CBaixinhttpSMS]\r\nServer=http://127.0.0.1:" << port << "\r\n"
            << "[CImobileSMS]\r\nServer=http://127.0.0.1:" << soapPort << "\r\n";
        for (int b = 0; b < kRequests; ++b) {
            std::string numbers;
            for (int i = 0; i < kBatch; ++i) {
                if (i) numbers += ',';
                numbers += std::to_string(13000000000LL + b * kBatch + i);
            }
            batches.push_back(std::move(numbers));
        }
    }
    ~Bench() {
        server.Stop();
        std::filesystem::remove_all(home);
    }
    sandbox::SandboxServer server;
    int port = 0;
    int soapPort = 0;
    std::filesystem::path home;
    std::vector<std::string> batches;
};

Bench& Shared() {
    static Bench bench;
    return bench;
}

// Mean seconds per request of the last run of each side, for the ratio printed at the end.
double g_adapterSeconds = 0;
double g_plainSeconds = 0;
double g_soapAdapterSeconds = 0;
double g_soapPlainSeconds = 0;

// Client time of one call.
template <typename Call>
double Timed(Call call) {
    const double start = Now();
    call();
    return Now() - start;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One POST with a fresh easy handle, as a minimal client would send it; the answer's body goes
// to answer and its status to status.
CURLcode PlainPost(const std::string& url, const std::vector<std::string>& headerLines,
                   const std::string& body, std::string& answer, long& status) {
    CURL* easy = curl_easy_init();
    curl_slist* headers = nullptr;
    for (const std::string& line : headerLines) headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    const CURLcode rc = curl_easy_perform(easy);
    status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return rc;
}

// Sends every batch twice, through the adapter and through the plain loop in turn, so that
// both sides meet the same load of the machine and the same state of the sandbox.
void Baixin(benchmark::State& state) {
    Bench& bench = Shared();
    CBaixinhttpSMS adapter(ProviderSettings::InProgramFolder(bench.home));
    adapter.m_strAccount = "bench";
    adapter.m_strPassword = "pw";
    const std::string url = "http://127.0.0.1:" + std::to_string(bench.port) +
                            "/SendSms.asp?Account=bench&Password=pw&Content=" + kText + "&Channel=";
    double adapterTotal = 0;
    double plainTotal = 0;
    long requests = 0;
    for (auto _ : state) {
        for (const std::string& numbers : bench.batches) {
            adapter.m_strMobiles = numbers;
            int code = 0;
            adapterTotal += Timed([&] { code = adapter.SubmitSMS("", kText, "", ""); });
            if (code != 1) state.SkipWithError("submission refused");

            const std::string body = "Phones=" + numbers;
            std::string answer;
            long status = 0;
            CURLcode rc = CURLE_OK;
            plainTotal += Timed([&] {
                rc = PlainPost(url, {"Content-Type: application/x-www-form-urlencoded"}, body,
                               answer, status);
            });
            if (rc != CURLE_OK || status != 200 || answer != "0")
                state.SkipWithError(("plain request failed: " + std::to_string(rc) + " " +
                                     std::to_string(status) + " " + answer)
                                        .c_str());
            ++requests;
        }
    }
    g_adapterSeconds = adapterTotal / requests;
    g_plainSeconds = plainTotal / requests;
    state.counters["adapter_us"] = g_adapterSeconds * 1e6;
    state.counters["plain_us"] = g_plainSeconds * 1e6;
    state.SetItemsProcessed(requests * 2);
}

// The same, for CImobileSMS; the plain side posts the same envelopes and headers as the
// adapter's, composed before the clock starts.
void Imobile(benchmark::State& state) {
    Bench& bench = Shared();
    CImobileSMS adapter(ProviderSettings::InProgramFolder(bench.home));
    adapter.m_strAccount = "bench";
    adapter.m_strPassword = "pw";
    adapter.m_strCorpID = "corp";
    adapter.m_strPrdID = "prd";
    const std::string ns = "http://tempuri.org/";
    const std::string url =
        "http://127.0.0.1:" + std::to_string(bench.soapPort) + std::string(CService1T::kPath);
    std::vector<std::string> bodies;
    for (const std::string& numbers : bench.batches) {
        bodies.push_back(SoapEnvelope::Build(
            ns, "g_Submit",
            {SoapParam::String("sname", "bench"), SoapParam::String("spwd", "pw"),
             SoapParam::String("scorpid", "corp"), SoapParam::String("sprdid", "prd"),
             SoapParam::String("sdst", numbers), SoapParam::String("smsg", kText)}));
    }
    const std::vector<std::string> headers = {
        "Host: 127.0.0.1:" + std::to_string(bench.soapPort),
        "Content-Type: text/xml; charset=utf-8",
        "SOAPAction: " + SoapEnvelope::Action(ns, "g_Submit"), "Accept: text/xml"};
    double adapterTotal = 0;
    double plainTotal = 0;
    long requests = 0;
    for (auto _ : state) {
        for (std::size_t b = 0; b < bench.batches.size(); ++b) {
            adapter.m_strMobiles = bench.batches[b];
            char id[64] = {};
            int code = -1;
            adapterTotal += Timed([&] { code = adapter.SubmitSMS(kText, id); });
            if (code != 0) state.SkipWithError("SOAP submission refused");

            std::string answer;
            long status = 0;
            CURLcode rc = CURLE_OK;
            plainTotal += Timed([&] { rc = PlainPost(url, headers, bodies[b], answer, status); });
            if (rc != CURLE_OK || status != 200 ||
                answer.find("<State>0</State>") == std::string::npos)
                state.SkipWithError(("plain SOAP request failed: " + std::to_string(rc) + " " +
                                     std::to_string(status))
                                        .c_str());
            ++requests;
        }
    }
    g_soapAdapterSeconds = adapterTotal / requests;
    g_soapPlainSeconds = plainTotal / requests;
    state.counters["adapter_us"] = g_soapAdapterSeconds * 1e6;
    state.counters["plain_us"] = g_soapPlainSeconds * 1e6;
    state.SetItemsProcessed(requests * 2);
}

BENCHMARK(Baixin)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Imobile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plainSeconds > 0 && g_adapterSeconds > 0) {
        std::printf(
            "CBaixinhttpSMS %.1f us/request, plain libcurl %.1f us/request, ratio %.3f "
            "(goal <= 1.2)\n",
            g_adapterSeconds * 1e6, g_plainSeconds * 1e6, g_adapterSeconds / g_plainSeconds);
    }
    if (g_soapPlainSeconds > 0 && g_soapAdapterSeconds > 0) {
        std::printf("CImobileSMS %.1f us/request, plain libcurl %.1f us/request, ratio %.3f\n",
                    g_soapAdapterSeconds * 1e6, g_soapPlainSeconds * 1e6,
                    g_soapAdapterSeconds / g_soapPlainSeconds);
    }
    curl_global_cleanup();
    return 0;
}
