/*
 * Converts the address book to and from one backup file. Encode and Decode turn entry lists into
 * the length-prefixed byte format and back. Backup reads the group list file and each group's card
 * file from the folder and encodes them. Restore decodes a whole file first, writes every entry
 * into a per-process staging folder, then renames the group files and finally the list into the
 * card folder.
 */
#include "addressbook/cmp_backup.h"

#include <unistd.h>

#include <map>
#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "ZVNTMP";
// A 254-byte name plus its NUL gives a length byte of 255, the most one byte holds.
constexpr std::size_t kMaxNameBytes = 254;  // the length byte counts the NUL too

void PutLength(std::string& out, std::uint32_t length) {
    // Low byte first: a length of 258 is written as the bytes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
}

std::uint32_t GetLength(std::string_view bytes) {
    std::uint32_t length = 0;
    // Reads from the last byte to the first, so 2, 1, 0, 0 gives 1 * 256 + 2 = 258; the caller
    // must pass at least four bytes.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    return length;
}

// The staging folder: a leading dot, so no group can be named like it.
fs::path StagingFolder(const fs::path& folder) {
    // The process id in the name gives separate processes separate staging folders.
    return folder / (".restore-" + std::to_string(::getpid()));
}

}  // namespace

const char* CmpBackup::ListEntryName() { return "NameCardgroup.ini"; }

std::string CmpBackup::GroupFileName(std::string_view group) { return std::string(group) + ".txt"; }

std::optional<std::string> CmpBackup::Encode(const std::vector<Entry>& entries) {
    std::string out(kMagic);
    for (const Entry& entry : entries) {
        if (entry.name.size() > kMaxNameBytes || entry.data.size() > 0xFFFFFFFFu)
            return std::nullopt;
        // The length byte counts the NUL, so the name "A" is written as 2, 'A', 0.
        out += static_cast<char>(entry.name.size() + 1);
        out += entry.name;
        out += '\0';
        PutLength(out, static_cast<std::uint32_t>(entry.data.size()));
        out += entry.data;
    }
    return out;
}

CmpBackup::Parsed CmpBackup::Decode(std::string_view bytes) {
    Parsed parsed;
    if (!bytes.starts_with(kMagic)) {
        parsed.problem = Problem::BadMagic;
        return parsed;
    }
    std::vector<Entry> entries;
    std::size_t at = kMagic.size();
    // parsed.entries stays empty until success, so every failure returns a Parsed with no entries.
    const auto fail = [&parsed](Problem problem) {
        parsed.problem = problem;
        return parsed;
    };
    while (at < bytes.size()) {
        const std::size_t nameLength = static_cast<unsigned char>(bytes[at++]);
        // Compared against the bytes remaining rather than at + nameLength, so the test cannot
        // wrap around.
        if (nameLength > bytes.size() - at) return fail(Problem::Truncated);
        const std::string_view name = bytes.substr(at, nameLength);
        at += nameLength;
        // The name ends at its NUL, which must be its last byte and its only one.
        if (nameLength < 2 || name.find('\0') != nameLength - 1) return fail(Problem::BadName);
        if (bytes.size() - at < 4) return fail(Problem::Truncated);
        const std::uint32_t dataLength = GetLength(bytes.substr(at, 4));
        at += 4;
        if (dataLength > bytes.size() - at) return fail(Problem::Truncated);
        entries.push_back({std::string(name.substr(0, nameLength - 1)),
                           std::string(bytes.substr(at, dataLength))});
        at += dataLength;
    }
    // The group list must come first and match in any ASCII case; a file holding only the magic
    // fails here too.
    if (entries.empty() || !gbk::EqualsNoCaseAscii(entries.front().name, ListEntryName()))
        return fail(Problem::FirstNotList);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Only group entries are checked, since their names become file names; the first entry was
        // matched by name instead.
        if (!files::IsSafeName(entries[i].name)) return fail(Problem::UnsafeName);
    }
    parsed.entries = std::move(entries);
    return parsed;
}

CmpBackup::Result CmpBackup::Backup(const fs::path& nameCardFolder,
                                    const std::vector<std::string>& groups, const fs::path& file) {
    Result result;
    std::vector<Entry> entries;
    const auto readEntry = [&](std::string name, const fs::path& source) {
        if (!files::FileExists(source)) {
            entries.push_back({std::move(name), {}});
            return true;
        }
        std::optional<std::string> data = files::ReadFile(source);
        if (!data) return false;
        entries.push_back({std::move(name), std::move(*data)});
        return true;
    };
    if (!readEntry(ListEntryName(), nameCardFolder / ListEntryName())) {
        result.problem = Problem::Unreadable;
        return result;
    }
    for (const std::string& group : groups) {
        if (!readEntry(group, nameCardFolder / files::FsPath(GroupFileName(group)))) {
            result.problem = Problem::Unreadable;
            return result;
        }
    }
    const std::optional<std::string> bytes = Encode(entries);
    // Encode refuses a group name over 254 bytes, which also surfaces as WriteFailed.
    if (!bytes || !files::AtomicReplace(file, *bytes)) {
        result.problem = Problem::WriteFailed;
        return result;
    }
    // The count includes the list entry: two groups give 3.
    result.entries = entries.size();
    return result;
}

CmpBackup::Result CmpBackup::Restore(const fs::path& nameCardFolder, const fs::path& file) {
    Result result;
    const std::optional<std::string> bytes = files::ReadFile(file);
    if (!bytes) {
        result.problem = Problem::Unreadable;
        return result;
    }
    Parsed parsed = Decode(*bytes);
    if (parsed.problem != Problem::None) {
        result.problem = parsed.problem;
        return result;
    }
    // Target file name -> data; a later entry for the same file replaces an earlier one.
    std::map<std::string, std::string> targets;
    for (std::size_t i = 1; i < parsed.entries.size(); ++i) {
        targets[GroupFileName(parsed.entries[i].name)] = std::move(parsed.entries[i].data);
    }
    // The list data is held apart so it can be staged and renamed after every group file.
    const std::string listData = std::move(parsed.entries.front().data);

    const fs::path staging = StagingFolder(nameCardFolder);
    // A staging folder left over under the same process id is removed before a fresh one is made.
    files::DeleteTree(staging);
    bool staged = files::MakeDir(staging);
    for (auto it = targets.begin(); staged && it != targets.end(); ++it)
        staged = files::AtomicReplace(staging / files::FsPath(it->first), it->second);
    if (staged) staged = files::AtomicReplace(staging / ListEntryName(), listData);
    if (!staged) {
        files::DeleteTree(staging);
        result.problem = Problem::WriteFailed;
        return result;
    }
    // The group files first and the list last: the list never names a file not yet there.
    std::error_code ec;
    for (const auto& [name, data] : targets) {
        const fs::path target = files::FsPath(name);
        fs::rename(staging / target, nameCardFolder / target, ec);
        // The first failed rename ends the loop and, through ec, skips the list rename.
        if (ec) break;
    }
    if (!ec) fs::rename(staging / ListEntryName(), nameCardFolder / ListEntryName(), ec);
    // Staging is deleted on both success and failure.
    files::DeleteTree(staging);
    if (ec) {
        result.problem = Problem::WriteFailed;
        return result;
    }
    // Counts every decoded entry, duplicates included, not the distinct files written.
    result.entries = parsed.entries.size();
    return result;
}

}  // namespace mervane
