/*
 * Lists, reads and deletes the record files of one kind in its working folder. ListNames makes one
 * readdir pass that keeps plain "*.txt" names and pairs each with its parsed NameKey. FileNames
 * sorts all of them oldest first. Newest only partly sorts, to pick the latest names, and reads
 * just those through RecordReader. FileOf turns GBK names back into file system paths for reading
 * and deletion.
 */
#include "records/record_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/file_names.h"
#include "records/record_reader.h"

namespace mervane {

namespace {

struct Named {
    records::NameKey key;
    std::string name;
    // Ordering by key and then by name gives the same order as records::NameLess, so the folder
    // listings agree with the list's file-name sort.
    bool operator<(const Named& o) const { return key != o.key ? key < o.key : name < o.name; }
};

// One pass over the folder with readdir: a folder of 50,000 records is listed each time a page
// is entered.
std::vector<Named> ListNames(const std::filesystem::path& folder) {
    std::vector<Named> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view raw(entry->d_name);
        // Hidden names are skipped, which covers ".", ".." and the ".record-" temporary files left
        // by the namer.
        if (raw.empty() || raw[0] == '.' || raw.size() < 4 || raw.substr(raw.size() - 4) != ".txt")
            continue;
        if (entry->d_type == DT_DIR) continue;
        // Some file systems give no type in d_type. Then fstatat on the open directory decides,
        // and an entry that cannot be examined is skipped.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode))
                continue;
        }
        // Record names are ASCII; only another name needs the crossing to GBK.
        const bool ascii = std::all_of(raw.begin(), raw.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        std::string name = ascii ? std::string(raw) : files::GbkName(std::filesystem::path(raw));
        records::NameKey key = records::KeyOfName(name);
        names.push_back({std::move(key), std::move(name)});
    }
    ::closedir(dir);
    return names;
}

}  // namespace

RecordFolder::RecordFolder(const std::filesystem::path& programFolder, RecordKind kind)
    : m_folder(records::Folder(programFolder, kind)), m_kind(kind) {}

std::filesystem::path RecordFolder::FileOf(const std::string& gbkFileName) const {
    return m_folder / files::FsPath(gbkFileName);
}

std::vector<std::string> RecordFolder::FileNames() const {
    std::vector<Named> named = ListNames(m_folder);
    std::sort(named.begin(), named.end());
    std::vector<std::string> names;
    names.reserve(named.size());
    for (Named& n : named) names.push_back(std::move(n.name));
    return names;
}

std::vector<RecordEntry> RecordFolder::Newest(std::size_t limit) const {
    std::vector<Named> named = ListNames(m_folder);
    const auto newer = [](const Named& a, const Named& b) { return b < a; };
    // Only the newest names need an order; the rest is sorted only when non-records among the
    // newest leave room for more.
    std::size_t sorted = named.size();
    // With limit 0, or a folder no larger than the limit, the whole list is sorted at once.
    // Otherwise nth_element moves the limit newest names, in any order, in front of position
    // limit.
    if (limit != 0 && limit < named.size()) {
        std::nth_element(named.begin(), named.begin() + limit, named.end(), newer);
        sorted = limit;
    }
    std::sort(named.begin(), named.begin() + sorted, newer);
    std::vector<RecordEntry> entries;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (limit != 0 && entries.size() >= limit) break;
        // Reached only when some of the newest names were not records of the kind, so fewer than
        // limit entries were taken. The rest is sorted then, newest first. With limit 3 and one
        // bad file among the newest three, index 3 triggers the sort and supplies the third entry.
        if (i == sorted) std::sort(named.begin() + sorted, named.end(), newer);
        std::optional<Record> record = RecordReader::Read(FileOf(named[i].name), m_kind);
        if (record) entries.push_back({std::move(named[i].name), std::move(*record)});
    }
    // Entries were gathered newest first; reversing them gives the older-first order.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

bool RecordFolder::Remove(const std::string& gbkFileName) const {
    // Any unlink failure gives false, a file that is already gone included.
    return ::unlink(FileOf(gbkFileName).c_str()) == 0;
}

}  // namespace mervane
