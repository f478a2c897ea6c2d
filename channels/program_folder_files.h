#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "channels/package_files.h"

namespace mervane {

// The package's files on disk, limited to the program folder: a path read from a document is
// followed only where it resolves inside it (a relative one is taken from it); anything else
// cannot be read or written.
class ProgramFolderFiles : public PackageFiles {
public:
    ProgramFolderFiles() = default;
    explicit ProgramFolderFiles(std::filesystem::path programFolder)
        : m_folder(std::move(programFolder)) {}

    std::optional<std::string> Read(std::string_view path) const override;
    bool Write(std::string_view path, std::string_view bytes) override;

private:
    std::filesystem::path m_folder;  // empty: nothing may be read or written
};

}  // namespace mervane
