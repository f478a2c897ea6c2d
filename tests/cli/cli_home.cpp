/*
 * Gives command-line tests a throwaway program folder: the constructor empties and recreates it,
 * AddUser stores a user and a password file whose paths AsUser puts in front of a command, and
 * UseAsLockFolder points XDG_RUNTIME_DIR at the folder until the destructor restores the earlier
 * value.
 */
#include "tests/cli/cli_home.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace mervane::test {

namespace fs = std::filesystem;

CliHome::CliHome(const std::string& prefix)
    : m_path(fs::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

CliHome::~CliHome() {
    // Only a folder set up by UseAsLockFolder touches the variable; with no earlier value it is
    // unset instead.
    if (m_lockFolder) {
        if (m_runtime)
            ::setenv("XDG_RUNTIME_DIR", m_runtime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    // The error_code overload keeps the destructor from throwing.
    std::error_code error;
    fs::remove_all(m_path, error);
}

void CliHome::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

bool CliHome::AddUser(const UserRecord& user) {
    fs::create_directories(m_path / "Parameter");
    const auto key = LoadOrCreateUserKey(m_path / "Parameter" / "User.key");
    CurrentUser current;
    current.record = user;
    if (!key || !UserStore(m_path / "Parameter" / "User.bin", *key).WriteUser(current, -1))
        return false;
    m_user = user.name;
    Write("login.pw", user.password + "\n");
    return true;
}

std::vector<std::string> CliHome::AsUser(const std::vector<std::string>& command) const {
    std::vector<std::string> args = {"--home", m_path.string(),   "--user",
                                     m_user,   "--password-file", (m_path / "login.pw").string()};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

void CliHome::UseAsLockFolder() {
    // The earlier value is saved on the first call only, so a second call does not overwrite it
    // with this folder's path.
    if (!m_lockFolder) {
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_runtime = runtime;
        m_lockFolder = true;
    }
    ::setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
}

}  // namespace mervane::test
