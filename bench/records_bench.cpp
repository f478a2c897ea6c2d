// Two costs of the record files, each against an outside baseline on the same input, the sides
// taking turns:
// - listing: `mervane-cli records list --kind sms --limit 5000` in a folder of 50,000 SMS
//   records against `cat` of the same newest 5,000 files (whole commands; goal <= 3);
// - writing: 1,000 SMS records of 5,000 recipients each through RecordWriter against a python3
//   script that builds and writes the same bytes under the same names (each side's own loop
//   timed; goal <= 1.5).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/gbench_support.h"
#include "records/record_folder.h"
#include "records/record_writer.h"

using namespace mervane::bench;

namespace {

using namespace mervane;
namespace fs = std::filesystem;

constexpr int kListedFiles = 50000;
constexpr std::size_t kListLimit = 5000;
constexpr int kWrittenRecords = 1000;
constexpr int kRecipients = 5000;
// Every record the writer makes takes this one stamp, so names collide and k counts up: the
// 1,000th record lands in "20250101000000_1000.txt", the name the check after the Python run
// reads.
constexpr const char* kStamp = "20250101000000";

// Each benchmark fills its pair with per-iteration means, ours first and the peer second, and main
// prints them after RunBenchmarks has returned.
SideMeans g_list, g_write;  // the peers: cat, python3

// The pid in the name keeps parallel runs apart, and the folder is removed first, so every call
// starts from an empty SendSMSFile.
fs::path TempHome(const char* what) {
    const fs::path home = fs::temp_directory_path() /
                          ("mervane_records_bench_" + std::string(what) + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "SendSMSFile");
    return home;
}

// A small SMS record as the send workflow writes one: three recipients, one line of text.
std::string SmallRecord(int i) {
    SendRecord r;
    r.count = 3;
    r.names = "张三,李四,王五";
    r.numbers = "13800138000,13900139000,13700137000";
    r.text = "尊敬的客户您好，本周六举行会员活动，欢迎光临。";
    r.msgid = std::to_string(i);
    r.extension = "01";
    // With a fixed stamp and fixed fields, the 50,000 listed files differ only in their msgid.
    return RecordWriter::SendBytes(r, "20240101000000");
}

void Listing(benchmark::State& state) {
    const fs::path home = TempHome("list");
    const fs::path folder = home / "SendSMSFile";
    // 50,000 records over 500 seconds, 100 to a second.
    for (int i = 0; i < kListedFiles; ++i) {
        char name[64];
        // The stamp is "202401010" plus five digits of i / 100, and k is i % 100 + 1: i = 12345
        // gives "20240101000123_46.txt".
        std::snprintf(name, sizeof name, "202401010%05d_%d.txt", i / 100, i % 100 + 1);
        std::ofstream(folder / name, std::ios::binary) << SmallRecord(i);
    }
    // This keeps the last kListLimit names FileNames returns. It needs at least that many files,
    // or the erase would start before begin().
    std::vector<std::string> names = RecordFolder(home, RecordKind::Sms).FileNames();
    names.erase(names.begin(), names.end() - kListLimit);
    std::vector<std::string> catArgs = {"cat"};
    catArgs.insert(catArgs.end(), names.begin(), names.end());
    const std::vector<std::string> ours = {MERVANE_CLI, "--home",  home.string(),
                                           "records",   "list",    "--kind",
                                           "sms",       "--limit", std::to_string(kListLimit)};
    const fs::path out = home / "out.txt";
    std::string expectedCat;
    // The expected cat output is built once, outside the timed part, so the check costs neither
    // side.
    for (const std::string& n : names) expectedCat += ReadAll(folder / n);

    double oursTotal = 0, catTotal = 0;
    int runs = 0;
    // In each iteration mervane-cli runs first, then cat. The manual time is their sum, and each
    // side's own total feeds the means.
    for (auto _ : state) {
        double start = Now();
        int rc = Spawn(ours, out, home);
        const double oursTime = Now() - start;
        const std::string listed = ReadAll(out);
        // Our listing must report all 5,000 and include the last kept name. An error marks the
        // benchmark but the loop still times both sides.
        if (rc != 0 || listed.find("count: 5000\n") == std::string::npos ||
            listed.find(names.back()) == std::string::npos)
            state.SkipWithError("mervane-cli records list failed");
        start = Now();
        // cat runs inside the record folder because catArgs holds bare file names.
        rc = Spawn(catArgs, out, folder);
        const double catTime = Now() - start;
        if (rc != 0 || ReadAll(out) != expectedCat) state.SkipWithError("cat failed");
        state.SetIterationTime(oursTime + catTime);
        oursTotal += oursTime;
        catTotal += catTime;
        ++runs;
    }
    // runs equals the fixed iteration count, 10, so the division is never by zero.
    g_list = {oursTotal / runs, catTotal / runs};
    state.counters["ours_ms"] = g_list.ours * 1e3;
    state.counters["cat_ms"] = g_list.peer * 1e3;
    fs::remove_all(home);
}

// The python3 side: the same fields, the same bytes, the same names, each file created
// exclusively; prints the seconds of its writing loop. (This file's texts are GBK, and so is the
// script written from it.)
const char* const kPythonWriter = R"(# -*- coding: gbk -*-
import os, sys, time
folder, stamp, count, recipients = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
names = ','.join('联系人%d' % i for i in range(recipients)).encode('gbk')
numbers = ','.join('138%08d' % i for i in range(recipients)).encode('gbk')
text = '尊敬的客户您好，本周六举行会员活动，欢迎光临。'.encode('gbk')
t = stamp
when = ('%s-%s-%s %s:%s:%s' % (t[0:4], t[4:6], t[6:8], t[8:10], t[10:12], t[12:14])).encode()
def sec(name, value):
    return b'\r\n' + name.encode('gbk') + b'\r\n' + value
start = time.perf_counter()
k = 1
for i in range(count):
    data = ('[Zorvant发送短信日志]\r\n[发送时间]\r\n'.encode('gbk') + when +
            sec('[信息大小]', b'%dB' % len(text)) + sec('[提交人数]', b'%d' % recipients) +
            sec('[接收人]', names) + sec('[接收手机]', numbers) + sec('[短信内容]', text) +
            sec('[MSGID]', b'%d' % i) + sec('[发送通道]', b'01') + b'\r\n')
    while True:
        try:
            fd = os.open('%s/%s_%d.txt' % (folder, stamp, k), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666)
            break
        except FileExistsError:
            k += 1
    os.write(fd, data)
    os.close(fd)
print(time.perf_counter() - start)
)";

void Writing(benchmark::State& state) {
    const fs::path base = TempHome("write");
    const fs::path script = base / "writer.py";
    std::ofstream(script, std::ios::binary) << kPythonWriter;
    SendRecord record;
    record.count = kRecipients;
    record.text = "尊敬的客户您好，本周六举行会员活动，欢迎光临。";
    record.extension = "01";
    // The names and numbers are built as the script builds them, comma-joined without a trailing
    // comma; i = 7 adds "联系人7" and "13800000007".
    for (int i = 0; i < kRecipients; ++i) {
        if (i) {
            record.names += ',';
            record.numbers += ',';
        }
        record.names += "联系人" + std::to_string(i);
        char number[16];
        std::snprintf(number, sizeof number, "138%08d", i);
        record.numbers += number;
    }

    double oursTotal = 0, pythonTotal = 0;
    int round = 0;
    for (auto _ : state) {
        // A fresh program folder for each side and round.
        const fs::path oursHome = base / ("ours" + std::to_string(round));
        const fs::path pyHome = base / ("python" + std::to_string(round));
        fs::create_directories(oursHome / "SendSMSFile");
        fs::create_directories(pyHome / "SendSMSFile");
        // A clock that always returns kStamp makes the writer bump k the way the script's
        // exclusive-create loop does.
        const RecordWriter writer(oursHome, [] { return std::string(kStamp); });
        bool ok = true;
        const double start = Now();
        for (int i = 0; i < kWrittenRecords; ++i) {
            record.msgid = std::to_string(i);
            // The write comes before && so every record is written even after one fails, while ok
            // stays false from then on.
            ok = writer.WriteSendRecord(record).ok && ok;
        }
        const double oursTime = Now() - start;

        const fs::path out = base / "python.out";
        const int rc =
            Spawn({"/usr/bin/python3", script.string(), (pyHome / "SendSMSFile").string(), kStamp,
                   std::to_string(kWrittenRecords), std::to_string(kRecipients)},
                  out, base);
        // The script prints the seconds of its own loop, so interpreter start-up is left out,
        // matching our in-process loop timing.
        const double pythonTime = std::atof(ReadAll(out).c_str());
        const std::string last =
            "SendSMSFile/" + std::string(kStamp) + "_" + std::to_string(kWrittenRecords) + ".txt";
        // Only the last record is compared byte for byte. The emptiness test stops two empty reads
        // from passing as equal.
        if (!ok || rc != 0 || pythonTime <= 0 ||
            ReadAll(oursHome / last) != ReadAll(pyHome / last) || ReadAll(oursHome / last).empty())
            state.SkipWithError("the two sides did not write the same records");
        state.SetIterationTime(oursTime + pythonTime);
        oursTotal += oursTime;
        pythonTotal += pythonTime;
        // Both folders go each round, so the next round's names start again at _1 instead of
        // counting on past 1,000.
        fs::remove_all(oursHome);
        fs::remove_all(pyHome);
        ++round;
    }
    g_write = {oursTotal / round, pythonTotal / round};
    state.counters["ours_ms"] = g_write.ours * 1e3;
    state.counters["python_ms"] = g_write.peer * 1e3;
    fs::remove_all(base);
}

// With UseManualTime the reported time is the SetIterationTime sum, over a fixed 10 iterations for
// listing and 3 for writing.
BENCHMARK(Listing)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(Writing)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // If the benchmarks do not run, no comparison is printed and the exit status is 1.
    if (!RunBenchmarks(argc, argv)) return 1;
    // Each comparison line takes one side pair with the ratio of ours over the peer, filling the
    // format's three numbers in order.
    PrintComparison(
        "listing 5,000 of 50,000: mervane-cli %.1f ms, cat %.1f ms, ratio %.2f "
        "(goal <= 3)\n",
        g_list, Ratio::OursOverPeer);
    PrintComparison(
        "writing 1,000 records of 5,000 recipients: ours %.1f ms, python3 %.1f ms, "
        "ratio %.2f (goal <= 1.5)\n",
        g_write, Ratio::OursOverPeer);
    return 0;
}
