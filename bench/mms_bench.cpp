// A send snapshot of 12 full frames for 5,000 numbers, against copying the same pictures and
// sounds, writing the same text files and putting the same INI bytes in place with one atomic
// replace. The two sides take turns, snapshot by snapshot, on the same document; each side's
// result is checked. Goal: the snapshot costs at most three times the plain copy and write.

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/files.h"
#include "mms/mms_document.h"
#include "mms/mms_send_snapshot.h"
#include "shell/working_folders.h"

namespace fs = std::filesystem;
using mervane::MMSDocument;
using mervane::MMSSendSnapshot;

namespace {

constexpr int kNumbers = 5000;

// <chrono> cannot be compiled with the GBK execution character set: the monotonic clock is
// read directly.
double Seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Fixture {
    fs::path home;
    MMSDocument document;
    std::vector<std::string> numbers;
    std::vector<fs::path> parts;     // every picture and sound, in frame order
    std::vector<std::string> texts;  // frame texts, frame order
    std::string iniBytes;            // what our snapshot wrote

    Fixture() {
        home = fs::temp_directory_path() / ("mervane_mms_bench_" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "media");
        mervane::CreateWorkingFolders(home);
        document.Reset("企业手机报", 5);
        for (int k = 0; k < MMSDocument::kFrameCount; ++k) {
            mervane::MMSFrame& frame = document.frames[k];
            const fs::path picture = home / "media" / ("picture" + std::to_string(k) + ".jpg");
            const fs::path sound = home / "media" / ("sound" + std::to_string(k) + ".mid");
            std::ofstream(picture, std::ios::binary) << std::string(6000, 'p');
            std::ofstream(sound, std::ios::binary) << std::string(2000, 's');
            frame.ImageFileFullName = mervane::files::GbkName(picture);
            frame.ImageFileSize = mervane::SizeInTenthsKB(6000);
            frame.ImageFileWidth = 176;
            frame.ImageFileHeight = 220;
            frame.AudioFileFullName = mervane::files::GbkName(sound);
            frame.AudioFileSize = mervane::SizeInTenthsKB(2000);
            frame.AudioLen = 3;
            frame.Text = std::string(300, 't');
            frame.TxtFileSize = mervane::SizeInTenthsKB(300);
            frame.TextIsPlaceholder = 0;
            parts.push_back(picture);
            parts.push_back(sound);
            texts.push_back(frame.Text);
        }
        for (int i = 0; i < kNumbers; ++i) numbers.push_back(std::to_string(13800000000LL + i));
    }
    ~Fixture() { fs::remove_all(home); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The plain side: the same copies and files, the INI bytes put in place atomically.
bool PlainSnapshot(const Fixture& f, const fs::path& folder) {
    fs::create_directory(folder);
    for (const fs::path& part : f.parts)
        if (!mervane::files::CopyFile(part, folder / part.filename())) return false;
    char name[16];
    for (std::size_t k = 0; k < f.texts.size(); ++k) {
        std::snprintf(name, sizeof name, "z%03zu.txt", k + 1);
        std::ofstream out(folder / name, std::ios::binary);
        if (!out.write(f.texts[k].data(), static_cast<std::streamsize>(f.texts[k].size())))
            return false;
    }
    return mervane::files::AtomicReplace(folder / "plain.ini", f.iniBytes);
}

void BM_SendSnapshotAgainstPlainCopy(benchmark::State& state) {
    Fixture& f = Shared();
    const MMSSendSnapshot snapshots(f.home);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        MMSSendSnapshot::Result snapshot;
        double t0 = Seconds();
        snapshot = snapshots.Write(f.document, f.numbers);
        ours += Seconds() - t0;
        if (!snapshot.ok) {
            state.SkipWithError("the snapshot failed");
            break;
        }
        if (f.iniBytes.empty()) f.iniBytes = *mervane::files::ReadFile(snapshot.documentFile);

        const fs::path folder = f.home / "plain";
        t0 = Seconds();
        const bool ok = PlainSnapshot(f, folder);
        plain += Seconds() - t0;
        if (!ok) {
            state.SkipWithError("the plain copy failed");
            break;
        }
        MMSSendSnapshot::Remove(snapshot);
        fs::remove_all(folder);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["plain_ms"] = plain / n * 1e3;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
    std::printf("snapshot ratio %.3f (goal <= 3)\n", plain > 0 ? ours / plain : 0.0);
}
BENCHMARK(BM_SendSnapshotAgainstPlainCopy)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
