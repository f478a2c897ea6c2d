#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/user_store.h"

namespace mervane::test {

// A program folder for command-line tests: "<prefix><pid>" in the temporary folder, made anew
// and removed with everything in it when the object goes.
class CliHome {
public:
    explicit CliHome(const std::string& prefix);
    ~CliHome();
    CliHome(const CliHome&) = delete;
    CliHome& operator=(const CliHome&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes bytes to a file below the folder (folders made as needed).
    void Write(const std::string& relative, const std::string& bytes) const;
    // Adds user to Parameter/User.bin (its key made at the first use) and writes the user's
    // password to login.pw, with which AsUser signs in; false when the user cannot be written.
    bool AddUser(const UserRecord& user);
    // command after the options that run it in the folder as the user AddUser wrote.
    std::vector<std::string> AsUser(const std::vector<std::string>& command) const;
    // Commands that change files take the instance lock: in this folder, so that a desktop
    // client running on this machine does not refuse them. Undone when the object goes.
    void UseAsLockFolder();

private:
    std::filesystem::path m_path;
    std::string m_user;
    bool m_lockFolder = false;
    std::optional<std::string> m_runtime;  // XDG_RUNTIME_DIR before UseAsLockFolder
};

}  // namespace mervane::test
