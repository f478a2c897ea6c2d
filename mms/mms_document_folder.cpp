/*
 * Maps document names to NAME/NAME.ini inside one folder and answers listing, existence, free-name
 * and trash requests on it. Every name passes files::IsSafeName before a path is built from it, so
 * an unsafe name is neither found nor deleted.
 */
#include "mms/mms_document_folder.h"

#include <system_error>

#include "common/file_names.h"
#include "common/files.h"

namespace mervane {

namespace fs = std::filesystem;

std::vector<std::string> MMSDocumentFolder::List() const {
    std::vector<std::string> names;
    std::error_code ec;
    // A listing error ends the loop quietly and returns the names found so far.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        const std::string name = files::GbkName(it->path().filename());
        if (name.empty() || name.front() == '.') continue;
        if (Exists(name)) names.push_back(name);
    }
    return names;
}

std::optional<fs::path> MMSDocumentFolder::DocumentFile(std::string_view name) const {
    if (!files::IsSafeName(name)) return std::nullopt;
    // For the name "a", the path is folder/a/a.ini.
    return m_folder / files::FsPath(name) / files::FsPath(std::string(name) + ".ini");
}

bool MMSDocumentFolder::Exists(std::string_view name) const {
    const auto file = DocumentFile(name);
    std::error_code ec;
    return file && fs::is_regular_file(*file, ec);
}

std::optional<std::string> MMSDocumentFolder::FirstFreeName(std::string_view prefix,
                                                            int limit) const {
    // The search runs from 1 to limit - 1, so a limit of 10000 tries at most 9999 names.
    for (int n = 1; n < limit; ++n) {
        std::string name = std::string(prefix) + std::to_string(n);
        if (!Exists(name)) return name;
    }
    return std::nullopt;
}

bool MMSDocumentFolder::Delete(std::string_view name) const {
    if (!files::IsSafeName(name)) return false;
    return files::MoveToTrash(m_folder / files::FsPath(name));
}

bool MMSDocumentFolder::DeleteAll() const {
    bool all = true;
    std::error_code ec;
    std::vector<fs::path> entries;
    // All entries are collected before any is moved, so the iteration never runs over a directory
    // it is changing.
    for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // The move comes before && so that one failed entry does not stop the rest from being moved.
    for (const fs::path& entry : entries) all = files::MoveToTrash(entry) && all;
    return all && !ec;
}

}  // namespace mervane
