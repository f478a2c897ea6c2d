// Writing the numbers of a send snapshot (5,000 keys in one section) through one IniBatch,
// against writing the same bytes in one go. The batch should cost at most three times the
// plain write; the "ratio" counter of BM_IniBatchSnapshot reports it.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/ini.h"

namespace fs = std::filesystem;
using mervane::IniBatch;
using mervane::IniFile;

namespace {

constexpr int kNumbers = 5000;
const char kSection[] = "电话号码";

fs::path BenchFolder() {
    static fs::path folder = [] {
        fs::path p = fs::temp_directory_path() / ("mervane_ini_bench_" + std::to_string(getpid()));
        fs::create_directories(p);
        return p;
    }();
    return folder;
}

// The keys and numbers are made once: the benchmark measures the INI file, not snprintf.
struct Numbers {
    std::vector<std::string> keys, values;
    Numbers() {
        char key[32];
        for (int i = 1; i <= kNumbers; ++i) {
            std::snprintf(key, sizeof key, "PhoneNumber%d", i);
            keys.emplace_back(key);
            values.push_back(std::to_string(13800000000LL + i));
        }
    }
};

void WriteSnapshot(const fs::path& path) {
    static const Numbers numbers;
    IniFile ini(path);
    IniBatch batch(ini);
    ini.WriteString("彩信", "Subject", "企业手机报");
    ini.WriteString("彩信", "DeliveryTime", "0");
    ini.WriteInt(kSection, "PhoneCount", kNumbers);
    for (int i = 0; i < kNumbers; ++i)
        ini.WriteString(kSection, numbers.keys[i], numbers.values[i]);
}

// The bytes the batch produces, built once by the batch itself.
const std::string& SnapshotBytes() {
    static std::string bytes = [] {
        fs::path p = BenchFolder() / "reference.ini";
        fs::remove(p);
        WriteSnapshot(p);
        return *mervane::files::ReadFile(p);
    }();
    return bytes;
}

// The C++ clock header cannot be compiled with the GBK execution character set (its unit
// suffixes hold a micro sign), so the monotonic clock is read directly.
double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double g_plainSeconds = 0;  // mean time of BM_PlainAtomicReplace, for the ratio

void BM_PlainAtomicReplace(benchmark::State& state) {
    const std::string& bytes = SnapshotBytes();
    fs::path p = BenchFolder() / "plain.ini";
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(p);
        state.ResumeTiming();
        double t0 = Seconds();
        bool ok = mervane::files::AtomicReplace(p, bytes);
        total += Seconds() - t0;
        ++n;
        benchmark::DoNotOptimize(ok);
    }
    g_plainSeconds = total / static_cast<double>(n);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainAtomicReplace)->Unit(benchmark::kMillisecond);

void BM_PlainOfstream(benchmark::State& state) {
    const std::string& bytes = SnapshotBytes();
    fs::path p = BenchFolder() / "ofstream.ini";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(p);
        state.ResumeTiming();
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainOfstream)->Unit(benchmark::kMillisecond);

void BM_IniBatchSnapshot(benchmark::State& state) {
    fs::path p = BenchFolder() / "batch.ini";
    double total = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(p);
        state.ResumeTiming();
        double t0 = Seconds();
        WriteSnapshot(p);
        total += Seconds() - t0;
        ++n;
    }
    if (g_plainSeconds > 0)
        state.counters["ratio"] = total / static_cast<double>(n) / g_plainSeconds;
}
// Registered after the plain write so that its mean is known when the ratio is taken.
BENCHMARK(BM_IniBatchSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(BenchFolder(), ec);
    return 0;
}
