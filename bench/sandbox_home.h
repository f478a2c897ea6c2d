#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/user_store.h"

// The program folder of the benchmarks that run mervane-cli against the sandbox. Kept in a
// header: the support library also goes into benchmarks that do not link the shell.
namespace mervane::bench {

// Makes "mervane_<name>_bench_<pid>" in the temporary folder anew: Parameter/providers.ini as
// the sandbox gives it out, and the user "ann" (password "pw", also in login.pw) with
// smsAccount, whose password is "pw". Throws std::runtime_error when the user cannot be written.
inline std::filesystem::path MakeSandboxHome(const std::string& name,
                                             const std::string& providersIni,
                                             const std::string& smsAccount) {
    namespace fs = std::filesystem;
    const fs::path home =
        fs::temp_directory_path() / ("mervane_" + name + "_bench_" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Parameter");
    std::ofstream(home / "Parameter" / "providers.ini", std::ios::binary) << providersIni;
    const auto key = LoadOrCreateUserKey(home / "Parameter" / "User.key");
    CurrentUser user;
    user.record.name = "ann";
    user.record.password = "pw";
    user.record.smsAccount = smsAccount;
    user.record.smsPassword = "pw";
    if (!key || !UserStore(home / "Parameter" / "User.bin", *key).WriteUser(user, -1))
        throw std::runtime_error("cannot write the user");
    std::ofstream(home / "login.pw", std::ios::binary) << "pw\n";
    return home;
}

// program run on home as the user MakeSandboxHome wrote, with command's words after.
inline std::vector<std::string> AsSandboxUser(const std::string& program,
                                              const std::filesystem::path& home,
                                              const std::vector<std::string>& command) {
    std::vector<std::string> args = {program,
                                     "--home",
                                     home.string(),
                                     "--user",
                                     "ann",
                                     "--password-file",
                                     (home / "login.pw").string()};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

}  // namespace mervane::bench
