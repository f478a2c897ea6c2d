#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

// What the Google Benchmark programs share. Kept in a header: the support library also goes into
// benchmarks that do not link Google Benchmark, and its header starts the library's streams.
namespace mervane::bench {

// Runs ours and then python3 as whole commands once per iteration, each printing to its own file
// in folder, and times each. An iteration in which a side fails, ours prints nothing, the two
// print differently or, when oursFile is given, write files that differ, is an error. Sets the
// ours_ms and python_ms counters; the mean seconds of each side.
inline SideMeans CompareCommands(benchmark::State& state, const std::vector<std::string>& ours,
                                 const std::vector<std::string>& python,
                                 const std::filesystem::path& folder,
                                 const std::filesystem::path& oursFile = {},
                                 const std::filesystem::path& pythonFile = {}) {
    const std::filesystem::path oursOut = folder / "ours.out", pythonOut = folder / "python.out";
    double oursTotal = 0, pythonTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        double start = Now();
        const int oursRc = Spawn(ours, oursOut);
        const double oursTime = Now() - start;
        start = Now();
        const int pythonRc = Spawn(python, pythonOut);
        const double pythonTime = Now() - start;
        const std::string oursText = ReadAll(oursOut);
        const bool filesAgree = oursFile.empty() || ReadAll(oursFile) == ReadAll(pythonFile);
        if (oursRc != 0 || pythonRc != 0 || oursText.empty() || oursText != ReadAll(pythonOut) ||
            !filesAgree)
            state.SkipWithError("the two sides did not give the same result");
        state.SetIterationTime(oursTime + pythonTime);
        oursTotal += oursTime;
        pythonTotal += pythonTime;
        ++runs;
    }
    const SideMeans means{oursTotal / runs, pythonTotal / runs};
    state.counters["ours_ms"] = means.ours * 1e3;
    state.counters["python_ms"] = means.peer * 1e3;
    return means;
}

// Runs the benchmarks the command line names (all by default); false when it holds words Google
// Benchmark does not know.
inline bool RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

}  // namespace mervane::bench
