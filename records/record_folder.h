#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "records/record.h"

namespace mervane {

// One record file with what it holds.
struct RecordEntry {
    std::string fileName;  // GBK, without folder
    Record record;
};

// The record files of one kind in their working folder.
class RecordFolder {
public:
    RecordFolder(const std::filesystem::path& programFolder, RecordKind kind);

    RecordKind Kind() const { return m_kind; }
    const std::filesystem::path& Path() const { return m_folder; }
    std::filesystem::path FileOf(const std::string& gbkFileName) const;

    // The names of the "*.txt" files (not folders, not names that begin with "."), older
    // first by their stamp and then k as a number. A missing folder has none.
    std::vector<std::string> FileNames() const;
    // The newest records, at most limit of them (0: all), older first. The newest are chosen by
    // file name, so a full folder always shows its latest records; files that are not records
    // of the kind are passed over.
    std::vector<RecordEntry> Newest(std::size_t limit) const;
    // Deletes a record's file; false when it could not be deleted.
    bool Remove(const std::string& gbkFileName) const;

private:
    std::filesystem::path m_folder;
    RecordKind m_kind;
};

}  // namespace mervane
