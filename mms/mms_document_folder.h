#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// A save folder of MMS documents ("SaveMMSFile" or "SendMMSFile"): one subfolder per
// document holding "NAME.ini". Names are GBK and pass files::IsSafeName before they touch
// the file system.
class MMSDocumentFolder {
public:
    explicit MMSDocumentFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return m_folder; }

    // The stored documents: subfolders (not starting with '.') that hold a "NAME.ini" named
    // like them, in the order the file system lists them.
    std::vector<std::string> List() const;
    bool Exists(std::string_view name) const;
    // NAME/NAME.ini; nullopt for an unsafe name.
    std::optional<std::filesystem::path> DocumentFile(std::string_view name) const;
    // The first free "<prefix>%d" from 1 below limit ("未命名-3"), or nullopt when all are
    // taken.
    std::optional<std::string> FirstFreeName(std::string_view prefix, int limit) const;

    // Moves the document's folder to the trash; false when it could not (it stays).
    bool Delete(std::string_view name) const;
    // Every document folder to the trash; false when one could not be moved.
    bool DeleteAll() const;

private:
    std::filesystem::path m_folder;
};

}  // namespace mervane
