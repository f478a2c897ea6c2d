#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the benchmarks share: a clock, whole programs run as a user runs them, their output, and
// the lines that report a comparison.
// (<chrono> does not compile with the GBK execution character set, hence a plain clock.)
namespace mervane::bench {

// Monotonic seconds.
double Now();

// Runs a program (looked up in PATH) with its standard output to a file, in cwd when one is
// given, its standard error to err when one is given; its exit status, -1 when it did not run
// or did not exit normally.
int Spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
          const std::filesystem::path& cwd = {}, const std::filesystem::path& err = {});

// The whole file, empty when it cannot be read.
std::string ReadAll(const std::filesystem::path& file);

// The middle value (of an even count, the upper of the two middle ones); values not empty.
double Median(std::vector<double> values);

// The mean seconds each side of a comparison took, zero until the side ran.
struct SideMeans {
    double ours = 0;
    double peer = 0;
};

// How a report line relates the sides: how many times faster ours is, or how many times the
// peer's time ours takes.
enum class Ratio { PeerOverOurs, OursOverPeer };

// A line of the final report, left out when a side did not run: format takes ours and the
// peer's mean in milliseconds, then the ratio.
void PrintComparison(const char* format, const SideMeans& means, Ratio ratio);

}  // namespace mervane::bench
