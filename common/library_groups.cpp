/*
 * Keeps a library's ordered group names in memory and moves them to and from one INI key. Load and
 * Save each open the INI file anew. AddWithFile and RenameWithFile chain a name check,
 * TakeOverFile, the change in memory and Save, and undo the change in memory when Save fails.
 */
#include "common/library_groups.h"

#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ini.h"

namespace mervane {

namespace {

constexpr const char* kGroupKey = "Group";

}  // namespace

LibraryGroups::LibraryGroups(std::filesystem::path iniFile, GroupListFormat format)
    : m_iniFile(std::move(iniFile)), m_format(std::move(format)) {}

void LibraryGroups::Load() {
    const IniFile ini(m_iniFile);
    // GetString keeps bufferSize - 1 bytes, so passing maxValueBytes + 1 returns at most
    // maxValueBytes, which is 2048 with the default.
    m_names = ParseValue(ini.GetString(m_format.section, kGroupKey, "", m_format.maxValueBytes + 1),
                         m_format);
}

bool LibraryGroups::Save() const {
    IniFile ini(m_iniFile);
    return ini.WriteString(m_format.section, kGroupKey, FormatValue(m_names));
}

std::optional<std::size_t> LibraryGroups::Find(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (gbk::EqualsNoCaseAscii(m_names[i], name)) return i;
    }
    return std::nullopt;
}

LibraryGroups::NameCheck LibraryGroups::CheckName(std::string_view name) const {
    if (name.empty()) return NameCheck::Empty;
    // This counts bytes, not characters: with kTypedNameBytes at 8, four two-byte GBK characters
    // pass and a fifth gives TooLong.
    if (name.size() > kTypedNameBytes) return NameCheck::TooLong;
    // The name becomes a file name in the library's folder.
    if (!files::IsSafeName(name)) return NameCheck::Unsafe;
    // Find ignores ASCII case, and the group being renamed still holds its old name, so renaming
    // "abc" to "ABC" gives Duplicate.
    if (Find(name)) return NameCheck::Duplicate;
    return NameCheck::Ok;
}

LibraryGroups::NameCheck LibraryGroups::CheckNewGroup(std::string_view name) const {
    // Full is checked before the name itself, so a full list reports Full even for an empty name.
    if (m_names.size() >= m_format.maxGroups) return NameCheck::Full;
    return CheckName(name);
}

LibraryGroups::NameCheck LibraryGroups::CheckRename(std::string_view newName) const {
    return CheckName(newName);
}

void LibraryGroups::Append(std::string name) { m_names.push_back(std::move(name)); }

void LibraryGroups::Rename(std::size_t index, std::string name) {
    m_names.at(index) = std::move(name);
}

void LibraryGroups::Remove(std::size_t index) {
    m_names.erase(m_names.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<std::string> LibraryGroups::ParseValue(std::string_view value,
                                                   const GroupListFormat& format) {
    std::vector<std::string> names;
    value = value.substr(0, format.maxValueBytes);
    // With keepEmptyNames, "a//b/" gives "a", "", "b". The trailing slash adds no empty name
    // because the loop ends once the value is empty.
    while (!value.empty() && names.size() < format.maxGroups) {
        const std::size_t slash = value.find('/');
        // A name without its slash at the end of the value still counts.
        const std::string_view name = value.substr(0, slash);
        if (!name.empty() || format.keepEmptyNames) names.push_back(gbk::Cut(name, kNameBytes));
        if (slash == std::string_view::npos) break;
        value.remove_prefix(slash + 1);
    }
    return names;
}

std::string LibraryGroups::FormatValue(const std::vector<std::string>& names) {
    std::string value;
    for (const std::string& name : names) {
        value += name;
        // The last name gets its slash too, so {"a","b"} gives "a/b/", which ParseValue reads back
        // as the same two names.
        value += '/';
    }
    return value;
}

LibraryGroups::GroupResult LibraryGroups::AddWithFile(std::string_view name,
                                                      const std::filesystem::path& file,
                                                      GroupStore store) {
    GroupResult result;
    result.check = CheckNewGroup(name);
    if (result.check != NameCheck::Ok) return {GroupChange::Refused, result.check};
    // An empty oldFile means an add never moves a file: it keeps newFile when it is present and
    // creates it otherwise.
    if (!TakeOverFile({}, file, store)) return {GroupChange::WriteFailed, result.check};
    Append(std::string(name));
    if (!Save()) {
        // The new name is last, so Count() - 1 removes just that name; the file or folder
        // TakeOverFile made stays on disk.
        Remove(Count() - 1);
        return {GroupChange::WriteFailed, result.check};
    }
    return result;
}

LibraryGroups::GroupResult LibraryGroups::RenameWithFile(std::size_t index,
                                                         std::string_view newName,
                                                         const std::filesystem::path& oldFile,
                                                         const std::filesystem::path& newFile,
                                                         GroupStore store) {
    if (index >= Count()) return {GroupChange::Refused, NameCheck::Ok};
    GroupResult result;
    result.check = CheckRename(newName);
    if (result.check != NameCheck::Ok) return {GroupChange::Refused, result.check};
    const std::string oldName = Name(index);
    // This is taken before TakeOverFile may move oldFile there. The rollback moves the file back
    // only when newFile was absent, so a file that was already there is never moved away.
    const bool newFileExisted = files::FileExists(newFile);
    if (!TakeOverFile(oldFile, newFile, store)) return {GroupChange::WriteFailed, result.check};
    Rename(index, std::string(newName));
    if (!Save()) {
        // Put the old file back where the list still says it is.
        Rename(index, oldName);
        std::error_code ec;
        if (!newFileExisted) std::filesystem::rename(newFile, oldFile, ec);
        return {GroupChange::WriteFailed, result.check};
    }
    return result;
}

bool LibraryGroups::TakeOverFile(const std::filesystem::path& oldFile,
                                 const std::filesystem::path& newFile, GroupStore store) {
    if (files::FileExists(newFile)) return true;
    std::error_code ec;
    if (!oldFile.empty() && files::FileExists(oldFile)) {
        // When the rename fails, control falls through and an empty newFile is created, leaving
        // oldFile untouched.
        std::filesystem::rename(oldFile, newFile, ec);
        if (!ec) return true;
    }
    return store == GroupStore::Folder ? files::MakeDir(newFile) : files::AtomicReplace(newFile, "");
}

}  // namespace mervane
