#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/library_groups.h"

namespace mervane {

// The phrase library in the working folder "SMSSample": the group list "smssamplegroup.ini"
// (section "短语组", at most 101 groups) and one phrase file "<group>.txt" per group, one
// phrase per line. The current group's phrases are the working copy, with a modified flag.
// Windowless: the page asks and shows, this class keeps the rows and the files.
class PhraseLibrary {
public:
    struct PhraseRow {
        std::string text;     // GBK, one line
        std::size_t ordinal;  // from 1; not renumbered until the group is loaded again
    };

    explicit PhraseLibrary(std::filesystem::path programFolder);

    std::filesystem::path Folder() const;                           // <program>/SMSSample
    std::filesystem::path GroupFile(std::string_view group) const;  // <folder>/<group>.txt

    // Reads the group list; the first group becomes current and is loaded.
    void LoadPhraseGroups();

    const LibraryGroups& Groups() const { return m_groups; }
    std::optional<std::size_t> CurrentGroup() const { return m_current; }
    std::string CurrentGroupName() const;  // empty when none
    const std::vector<PhraseRow>& Phrases() const { return m_rows; }
    bool Modified() const { return m_modified; }

    // Makes the group current and loads it (the caller has settled the save question).
    bool SelectGroup(std::size_t index);
    // The current group's file, trimmed non-empty lines; a missing file is an empty group.
    // Modified cleared. False when the file exists but cannot be read (the list is empty).
    bool LoadPhrases();
    // Writes every row as one line (CR LF), atomically. The modified flag is cleared only when
    // the file was written; false leaves it set and the old file as it was. No group: false.
    bool SavePhrases();

    // The editor's text changed (copied into the row at once): into the selected row; with no
    // row selected (or none there) a row is added first. A text of several lines stays one row
    // here and is stored as several phrases. Marks modified; returns the row written.
    std::size_t EditText(std::optional<std::size_t> selectedRow, std::string_view text);
    // "新建短语": appends an empty row unless the last row is already empty; returns the row to
    // select. Does not mark modified (nothing to store yet).
    std::size_t NewPhrase();
    // "删除短语": removes the rows (highest first) without asking and marks modified. Returns the
    // row to select afterwards (first removed index, or the last row), nullopt when empty.
    std::optional<std::size_t> DeletePhrases(std::span<const std::size_t> rows);
    // Appends one phrase (line breaks become separate phrases) and marks modified.
    void AddPhrase(std::string_view text);

    using GroupChange = LibraryGroups::GroupChange;
    using GroupResult = LibraryGroups::GroupResult;
    // As the address book's: the new or renamed group keeps an existing file of its name, or
    // takes the old group's file, or gets an empty one; the list is rewritten; it becomes
    // current and is loaded.
    GroupResult AddGroup(std::string_view name);
    GroupResult RenameGroup(std::size_t index, std::string_view newName);
    // Deletes the groups' files and list entries. When the current group is among them the
    // first group left becomes current and is loaded, so no stale group is written back.
    bool RemoveGroups(std::span<const std::size_t> indexes);

    // Appends the lines of a text file (UTF-8 or GBK, LF or CR LF) as phrases of the current
    // group; empty lines skipped. Returns the count added; nullopt when it cannot be read.
    std::optional<std::size_t> ImportText(const std::filesystem::path& file);
    // Writes the current group's phrases to a text file (GBK, CR LF), atomically.
    bool ExportText(const std::filesystem::path& file) const;

    static GroupListFormat ListFormat();

private:
    std::filesystem::path m_programFolder;
    LibraryGroups m_groups;
    std::optional<std::size_t> m_current;
    std::vector<PhraseRow> m_rows;
    bool m_modified = false;
};

}  // namespace mervane
