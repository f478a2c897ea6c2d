// An SMS send to 100,000 recipients end to end: `mervane-cli send sms --to-file` through SMS
// channel 2 (CGdhttpSMS, batches of 200) to the in-process sandbox, with the send journal, its
// syncs and the 500 records it writes, against a plain libcurl loop making the same 500
// requests (the same bytes, one connection each, as the adapter opens them) as a program of its
// own: this executable started with --peer. The two whole commands take turns; goal: ours <=
// 1.3x. Then the same with the provider answering each request after 5 ms, as a provider a
// network away would at best. The program folder lies in the temporary folder, so
// TMPDIR=/dev/shm shows the cost without the disk's syncs.
//   bench_send [RUNS]
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sandbox_home.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"

using namespace mervane::bench;

namespace {

namespace fs = std::filesystem;
using namespace mervane;

constexpr int kNumbers = 100000;
constexpr std::size_t kBatch = 200;
constexpr long long kFirstNumber = 13800000000LL;
constexpr const char* kText = "Mervane-send-benchmark";

// The sandbox with the account "bench" on every SMS provider, and a program folder pointing at
// it: the user "ann" (password "pw") with the SMS account "C03-bench", a list that holds
// 100,000 numbers, and the number file.
struct Fixture {
    Fixture() {
        sandbox::AddHttpSmsProviders(server);
        sandbox::AddHttpMmsProviders(server);  // CGdhttpSMS serves both
        for (const auto& [provider, name] : server.Servers())
            server.AddAccount(provider, {"bench", "pw", "", 1'000'000'000'000LL});
        if (!server.Start()) Die("the sandbox did not start");
        home = MakeSandboxHome("send", server.ProvidersIni(), "C03-bench");
        std::ofstream(home / "Parameter" / "sysconfig.ini", std::ios::binary)
            << "[\xB5\xE7\xBB\xB0\xBA\xC5\xC2\xEB]\r\nMaxSelectPhoneNumber=" << kNumbers
            << "\r\n";  // 电话号码
        std::ofstream numbers(home / "numbers.txt", std::ios::binary);
        for (int i = 0; i < kNumbers; ++i) numbers << kFirstNumber + i << "\r\n";
    }
    ~Fixture() {
        server.Stop();
        fs::remove_all(home);
    }
    [[noreturn]] static void Die(const std::string& why) { throw std::runtime_error(why); }
    // The address of the server channel 2 sends SMS to.
    std::string SmsBase() const {
        return "http://127.0.0.1:" + std::to_string(server.Port("CGdhttpSMS", "SmsServer9000"));
    }
    // The sandbox took every number exactly once in 500 submissions; then it forgets them. The
    // send's journal and records go too, so that every run starts from the same folder.
    void CheckAndReset(const char* side) {
        const auto journal = server.Journal();
        std::vector<long long> numbers;
        for (const auto& submission : journal)
            for (const auto& number : submission.numbers) numbers.push_back(std::stoll(number));
        std::sort(numbers.begin(), numbers.end());
        bool each = numbers.size() == kNumbers;
        for (std::size_t i = 0; each && i < numbers.size(); ++i)
            each = numbers[i] == kFirstNumber + static_cast<long long>(i);
        if (journal.size() != kNumbers / kBatch || !each)
            Die(std::string(side) + ": the sandbox took " + std::to_string(journal.size()) +
                " submissions of " + std::to_string(numbers.size()) + " numbers");
        server.ClearJournal();
        fs::remove_all(home / "SendSMSFile");
        fs::remove_all(home / "SendJournal");
    }

    sandbox::SandboxServer server;
    fs::path home;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The peer: reads the number file, and GETs each batch of 200 as CGdhttpSMS asks for it, with
// a fresh handle (and connection) per request; prints the requests and numbers it got taken.
int Peer(const std::string& base, const fs::path& file) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> numbers;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) numbers.push_back(line);
    }
    const std::string prefix = base +
                               "/QxtSms/QxtFirewall?OperID=bench&OperPass=pw&SendTime=&ValidTime="
                               "&AppendID=&DesMobile=";
    const std::string suffix = std::string("&Content=") + kText + "&ContentType=15";
    std::size_t requests = 0;
    std::size_t taken = 0;
    for (std::size_t first = 0; first < numbers.size(); first += kBatch) {
        std::string url = prefix;
        const std::size_t end = std::min(numbers.size(), first + kBatch);
        for (std::size_t i = first; i < end; ++i) (url += numbers[i]) += i + 1 < end ? "%2C" : "";
        url += suffix;
        std::string answer;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
        const CURLcode rc = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (rc != CURLE_OK || answer.find("<response><code>0</code>") == std::string::npos) {
            std::printf("error: request %zu: %d %s\n", requests, static_cast<int>(rc),
                        answer.c_str());
            return 1;
        }
        ++requests;
        taken += end - first;
    }
    std::printf("requests: %zu\nnumbers: %zu\n", requests, taken);
    curl_global_cleanup();
    return 0;
}

// Runs both sides runs times, taking turns, with the provider answering after delayMs, and
// prints each run, the medians and the ratio.
void Compare(Fixture& fixture, int runs, int delayMs) {
    if (delayMs > 0) {
        sandbox::Fault fault;
        fault.delayMs = delayMs;
        fixture.server.SetFault("CGdhttpSMS", fault);
    } else {
        fixture.server.ClearFaults();
    }
    const fs::path out = fixture.home / "run.out";
    const fs::path err = fixture.home / "run.err";
    const std::vector<std::string> ours =
        AsSandboxUser(MERVANE_CLI, fixture.home,
                      {"send", "sms", "--to-file", (fixture.home / "numbers.txt").string(),
                       "--text", kText, "--yes"});
    const std::vector<std::string> peer = {fs::read_symlink("/proc/self/exe").string(), "--peer",
                                           fixture.SmsBase(),
                                           (fixture.home / "numbers.txt").string()};
    auto timed = [&](const std::vector<std::string>& command, const char* side,
                     const char* expected) {
        const double start = Now();
        const int status = Spawn(command, out, {}, err);
        const double seconds = Now() - start;
        const std::string output = ReadAll(out);
        if (status != 0 || output.find(expected) == std::string::npos)
            Fixture::Die(std::string(side) + " exited " + std::to_string(status) + ": " + output +
                         ReadAll(err).substr(0, 2000));
        fixture.CheckAndReset(side);
        return seconds;
    };
    std::vector<double> oursSeconds;
    std::vector<double> peerSeconds;
    for (int run = 0; run < runs; ++run) {
        // Each side goes first in every other run.
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0)
                oursSeconds.push_back(timed(ours, "mervane-cli", "submitted: 100000\n"));
            else
                peerSeconds.push_back(timed(peer, "the plain loop", "numbers: 100000\n"));
        }
        std::printf("run %d (provider answers after %d ms): mervane-cli send sms %.3f s, plain "
                    "libcurl loop %.3f s\n",
                    run + 1, delayMs, oursSeconds.back(), peerSeconds.back());
    }
    const double o = Median(oursSeconds);
    const double p = Median(peerSeconds);
    std::printf(
        "SMS send to %d recipients (%d requests), provider answers after %d ms, median of %d "
        "runs: mervane-cli %.3f s, plain libcurl loop %.3f s, ratio %.3f (goal <= 1.3)\n",
        kNumbers, kNumbers / static_cast<int>(kBatch), delayMs, runs, o, p, o / p);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peer") return Peer(argv[2], argv[3]);
    try {
        const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
        Fixture fixture;
        Compare(fixture, runs, 0);
        Compare(fixture, runs, 5);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_send: %s\n", error.what());
        return 1;
    }
    return 0;
}
