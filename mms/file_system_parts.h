#pragma once

#include <filesystem>

#include "mms/document_parts.h"

namespace mervane {

// A document's parts on disk, inside the program folder: GBK paths reach the file system
// through files::FsPath, and a value that resolves outside the program folder is not followed.
class FileSystemParts : public DocumentParts {
public:
    explicit FileSystemParts(std::filesystem::path programFolder)
        : m_programFolder(std::move(programFolder)) {}

    std::optional<std::string> Resolve(std::string_view documentFolder,
                                       std::string_view value) override;
    std::optional<std::uint64_t> Length(const std::string& path) override;
    std::optional<std::string> Read(const std::string& path, std::size_t maxBytes) override;
    std::optional<std::pair<int, int>> PictureSize(const std::string& path) override;
    int SoundLengthSeconds(const std::string& path) override;
    bool CopyBeside(const std::string& path, std::string_view newName) override;

private:
    std::filesystem::path m_programFolder;
};

}  // namespace mervane
