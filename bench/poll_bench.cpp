// A reply poll of 1,000 replies end to end: `mervane-cli replies poll` through SMS channel 9
// (CHezhongsizhuanghttpSMS, which hands out every reply it holds in one answer) from the
// in-process sandbox into 1,000 received-message records, against a python3 script (stdlib
// only) that makes the same request, reads the same answer and writes the same record files.
// The two whole commands take turns; the record folders of the first run of each side are
// compared file by file. Goals: ours under 1 s and <= 1.5x the script.
// The program folder lies in the temporary folder, so TMPDIR=/dev/shm shows the cost without
// the disk.
//   bench_poll [RUNS]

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
#include "common/gbk.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"

using namespace mervane::bench;

namespace {

namespace fs = std::filesystem;
using namespace mervane;

constexpr int kReplies = 1000;
constexpr const char* kProvider = "CHezhongsizhuanghttpSMS";
constexpr const char* kServer = "Server3";  // where an account without a "kpz" prefix goes

// The peer. Requests the replies as the adapter does, takes the <callbox> elements of the
// <returnsms> element, and writes each as the received-message record the program writes: GBK,
// CR LF, named "<clock's stamp>_<k>.txt" with k counting up per stamp, created exclusively.
constexpr const char* kPeerScript = R"PY(
import os, sys, time, urllib.parse, urllib.request

base, account, password, folder = sys.argv[1:5]
q = lambda v: urllib.parse.quote(v, safe="")
url = (base + "/callApi.aspx?action=query&userid=&account=" + q(account) +
       "&password=" + q(password))
request = urllib.request.Request(
    url, data=b"", method="POST",
    headers={"Content-Type": "application/x-www-form-urlencoded"})
with urllib.request.urlopen(request) as answer:
    text = answer.read().decode("utf-8")
start = text.find("<returnsms>")
if start < 0:
    sys.exit("no <returnsms>: " + text[:200])
end = text.find("</returnsms>", start)
element = text if end < 0 else text[:end]

def between(s, a, b, at=0):
    i = s.find(a, at)
    if i < 0:
        return None, -1
    i += len(a)
    j = s.find(b, i)
    if j < 0:
        return None, -1
    return s[i:j], j + len(b)

def one_line(s):
    return s.replace("\r", " ").replace("\n", " ")

head = "[Zorvant\u63a5\u6536\u77ed\u4fe1\u65e5\u5fd7]\r\n[\u63a5\u6536\u65f6\u95f4]\r\n"
labels = ["[\u4fe1\u606f\u5927\u5c0f]", "[\u53d1\u9001\u4eba]", "[\u53d1\u9001\u624b\u673a]",
          "[\u77ed\u4fe1\u5185\u5bb9]", "[\u63a5\u6536\u901a\u9053]"]
labels = [("\r\n" + l + "\r\n").encode("gbk") for l in labels]
head = head.encode("gbk")

last_stamp, k, stored, at = None, 0, 0, start
while stored < 1000:
    box, at = between(element, "<callbox>", "</callbox>", at)
    if box is None:
        break
    mobile, _ = between(box, "<mobile>", "</mobile>")
    task, _ = between(box, "<taskid>", "</taskid>")
    content, _ = between(box, "<content>", "</content>")
    when, _ = between(box, "<receivetime>", "</receivetime>")
    if None in (mobile, task, content, when):
        continue
    try:
        when = time.strftime("%Y-%m-%d %H:%M:%S", time.strptime(when.strip(), "%Y-%m-%d %H:%M:%S"))
    except ValueError:
        continue
    body = content.encode("gbk")
    data = b"".join([head, when.encode(), labels[0], b"%dB" % len(body), labels[1],
                     labels[2], one_line(mobile).encode("gbk"), labels[3], body, labels[4],
                     one_line(task).encode("gbk"), b"\r\n"])
    stamp = time.strftime("%Y%m%d%H%M%S")
    k = k + 1 if stamp == last_stamp else 1
    last_stamp = stamp
    while True:
        try:
            fd = os.open(os.path.join(folder, "%s_%d.txt" % (stamp, k)),
                         os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
            break
        except FileExistsError:
            k += 1
    os.write(fd, data)
    os.close(fd)
    stored += 1
print("stored: %d" % stored)
)PY";

// The sandbox with the account "bench" on every HTTP SMS provider, and a program folder pointing
// at it: the user "ann" (password "pw") with the SMS account "C10-bench" (channel 9) and no MMS
// account, and the peer's script.
struct Fixture {
    Fixture() {
        sandbox::AddHttpSmsProviders(server);
        for (const auto& [provider, name] : server.Servers())
            server.AddAccount(provider, {"bench", "pw", "", 1'000'000LL});
        if (!server.Start()) Die("the sandbox did not start");
        home = MakeSandboxHome("poll", server.ProvidersIni(), "C10-bench");
        std::ofstream(home / "poll_peer.py", std::ios::binary) << kPeerScript;
        for (int i = 0; i < kReplies; ++i) texts.push_back(Text(i));
    }
    ~Fixture() {
        server.Stop();
        fs::remove_all(home);
    }
    [[noreturn]] static void Die(const std::string& why) { throw std::runtime_error(why); }

    // Replies of every shape a phone sends back: short, with line breaks, long (GBK).
    static std::string Text(int i) {
        const std::string n = std::to_string(i);
        switch (i % 4) {
            case 0:
                return gbk::FromUtf8("收到，谢谢 " + n);
            case 1:
                return gbk::FromUtf8("好的\r\n明天见 " + n);
            case 2:
                return "OK " + n;
            default:
                return gbk::FromUtf8(
                    "您好，通知已收到。请于周五下午三点前把报名表交到二楼办公室，"
                    "逾期不候。编号" +
                    n);
        }
    }
    std::string Base() const {
        return "http://127.0.0.1:" + std::to_string(server.Port(kProvider, kServer));
    }
    fs::path RecvFolder() const { return home / "RecvSMSFile"; }
    // Before each run: an empty record folder, no spool, and 1,000 replies waiting.
    void Prepare() {
        fs::remove_all(RecvFolder());
        fs::remove(home / "LogMMSFile" / "Replies.spool");
        fs::create_directories(RecvFolder());
        fs::create_directories(home / "LogMMSFile");
        if (server.PendingReplies(kProvider) != 0) Die("replies left from the run before");
        for (int i = 0; i < kReplies; ++i) {
            char time14[16];
            std::snprintf(time14, sizeof time14, "2026121309%02d%02d", i / 60 % 60, i % 60);
            server.AddReply(kProvider, {"bench", std::to_string(13900000000LL + i), "",
                                        texts[static_cast<std::size_t>(i)], time14});
        }
    }
    // The record files in the order they were written (by stamp, then k), their contents.
    std::vector<std::string> Records(const char* side) const {
        std::vector<std::pair<std::pair<std::string, long long>, fs::path>> files;
        for (const auto& entry : fs::directory_iterator(RecvFolder())) {
            const std::string name = entry.path().stem().string();  // "<stamp>_<k>"
            const std::size_t bar = name.rfind('_');
            if (bar == std::string::npos) Die(std::string(side) + " wrote " + name);
            files.push_back(
                {{name.substr(0, bar), std::atoll(name.c_str() + bar + 1)}, entry.path()});
        }
        if (files.size() != kReplies || server.PendingReplies(kProvider) != 0)
            Die(std::string(side) + " left " + std::to_string(files.size()) + " records and " +
                std::to_string(server.PendingReplies(kProvider)) + " replies with the provider");
        std::sort(files.begin(), files.end());
        std::vector<std::string> contents;
        for (const auto& [key, file] : files) contents.push_back(ReadAll(file));
        return contents;
    }

    sandbox::SandboxServer server;
    fs::path home;
    std::vector<std::string> texts;
};

// Runs both sides runs times, taking turns, and prints each run, the medians and the ratio.
void Compare(int runs) {
    Fixture fixture;
    const fs::path out = fixture.home / "run.out";
    const fs::path err = fixture.home / "run.err";
    const std::vector<std::string> ours =
        AsSandboxUser(MERVANE_CLI, fixture.home, {"replies", "poll"});
    const std::vector<std::string> peer = {"/usr/bin/python3",
                                           (fixture.home / "poll_peer.py").string(),
                                           fixture.Base(),
                                           "bench",
                                           "pw",
                                           fixture.RecvFolder().string()};
    const std::string expected = "stored: " + std::to_string(kReplies) + "\n";
    std::vector<std::string> oursRecords;
    std::vector<std::string> peerRecords;
    auto timed = [&](const std::vector<std::string>& command, const char* side,
                     std::vector<std::string>& records) {
        fixture.Prepare();
        const double start = Now();
        const int status = Spawn(command, out, {}, err);
        const double seconds = Now() - start;
        const std::string output = ReadAll(out);
        if (status != 0 || output.find(expected) == std::string::npos)
            Fixture::Die(std::string(side) + " exited " + std::to_string(status) + ": " +
                         output.substr(output.size() > 2000 ? output.size() - 2000 : 0) +
                         ReadAll(err).substr(0, 2000));
        std::vector<std::string> written = fixture.Records(side);
        if (records.empty()) records = std::move(written);
        return seconds;
    };
    std::vector<double> oursSeconds;
    std::vector<double> peerSeconds;
    for (int run = 0; run < runs; ++run) {
        // Each side goes first in every other run.
        for (int turn = 0; turn < 2; ++turn) {
            if ((run + turn) % 2 == 0)
                oursSeconds.push_back(timed(ours, "mervane-cli", oursRecords));
            else
                peerSeconds.push_back(timed(peer, "the python3 script", peerRecords));
        }
        if (run == 0) {
            for (std::size_t i = 0; i < oursRecords.size(); ++i)
                if (oursRecords[i] != peerRecords[i])
                    Fixture::Die("record " + std::to_string(i + 1) + " differs:\n" +
                                 gbk::ToUtf8(oursRecords[i]) + "\n---- python3:\n" +
                                 gbk::ToUtf8(peerRecords[i]));
            std::printf("the %d records of both sides are equal byte for byte\n", kReplies);
        }
        std::printf("run %d: mervane-cli replies poll %.3f s, python3 script %.3f s\n", run + 1,
                    oursSeconds.back(), peerSeconds.back());
    }
    const double o = Median(oursSeconds);
    const double p = Median(peerSeconds);
    std::printf(
        "reply poll of %d replies into records, median of %d runs: mervane-cli %.3f s (goal < 1 "
        "s), python3 script %.3f s, ratio %.3f (goal <= 1.5)\n",
        kReplies, runs, o, p, o / p);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Compare(argc > 1 ? std::max(1, std::atoi(argv[1])) : 5);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_poll: %s\n", error.what());
        return 1;
    }
    return 0;
}
