#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What the benchmarks share: a clock, whole programs run as a user runs them, and their output.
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

}  // namespace mervane::bench
