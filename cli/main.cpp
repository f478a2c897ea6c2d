/*
 * Passes the arguments after the program name to the dispatcher, with the executable's folder as
 * the default home.
 */
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/command_family.h"

// mervane-cli: a headless probe that calls one channel adapter directly.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If /proc/self/exe cannot be read, the current working folder becomes the default home.
    std::filesystem::path home = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    return mervane::cli::RunCommandLine(args, home, std::cout, std::cerr);
}
