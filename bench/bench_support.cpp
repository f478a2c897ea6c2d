/*
 * Small helpers for the benchmarks: a monotonic clock in seconds, a blocking spawn that sends a
 * program's output to files and returns its exit status, a whole-file reader, a median, and a
 * printer for comparison lines.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

// Passed to posix_spawnp so the child inherits this process's environment, PATH included.
extern char** environ;

namespace mervane::bench {

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 3 s and 250,000,000 ns give 3.25.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int Spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
          const std::filesystem::path& cwd, const std::filesystem::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they were added, so after this chdir a relative out or err
    // path opens inside cwd.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!err.empty())
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks argv[0] up in PATH; when it fails there is no child to wait for.
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // Blocks until the child ends; a child killed by a signal gives -1.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // values is a copy, so sorting leaves the caller's data alone; {3,1,4,2} sorts to 1,2,3,4 and
    // index 2 gives 3.
    return values[values.size() / 2];
}

void PrintComparison(const char* format, const SideMeans& means, Ratio ratio) {
    // Both means must be positive, which also rules out a division by zero in the ratio.
    if (means.ours > 0 && means.peer > 0)
        std::printf(
            format, means.ours * 1e3, means.peer * 1e3,
            ratio == Ratio::PeerOverOurs ? means.peer / means.ours : means.ours / means.peer);
}

}  // namespace mervane::bench
