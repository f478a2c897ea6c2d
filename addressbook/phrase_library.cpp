/*
 * Manages the phrase library on disk. The group list is kept through LibraryGroups, and the
 * current group's phrases are held as an editable row list. Selecting a group reloads its rows and
 * clears the modified flag. Edits mark the rows modified until SavePhrases writes them back. Group
 * add, rename and remove update both the list and the group files, then reselect so the rows
 * always belong to the current group.
 */
#include "addressbook/phrase_library.h"

#include <algorithm>
#include <system_error>

#include "addressbook/text_lines.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxGroups = 101;
constexpr std::size_t kListValueBytes = 2048;

}  // namespace

// m_programFolder is declared before m_groups, so it is already set when the group list path is
// built from it.
PhraseLibrary::PhraseLibrary(fs::path programFolder)
    : m_programFolder(std::move(programFolder)),
      m_groups(m_programFolder / "SMSSample" / "smssamplegroup.ini", ListFormat()) {}

GroupListFormat PhraseLibrary::ListFormat() {
    return {"短语组", kMaxGroups, kListValueBytes, true};
}

fs::path PhraseLibrary::Folder() const { return m_programFolder / "SMSSample"; }

fs::path PhraseLibrary::GroupFile(std::string_view group) const {
    return Folder() / files::FsPath(std::string(group) + ".txt");
}

std::string PhraseLibrary::CurrentGroupName() const {
    return m_current ? m_groups.Name(*m_current) : std::string();
}

void PhraseLibrary::LoadPhraseGroups() {
    m_groups.Load();
    // State is reset before selecting, so an empty group list leaves no current group and no rows.
    m_current.reset();
    m_rows.clear();
    m_modified = false;
    if (m_groups.Count() > 0) SelectGroup(0);
}

bool PhraseLibrary::SelectGroup(std::size_t index) {
    // An index out of range changes nothing and returns false.
    if (index >= m_groups.Count()) return false;
    m_current = index;
    return LoadPhrases();
}

bool PhraseLibrary::LoadPhrases() {
    // Rows are cleared first, so a read failure leaves an empty list. A missing file counts as an
    // empty group and succeeds.
    m_rows.clear();
    m_modified = false;
    if (!m_current) return false;
    const fs::path file = GroupFile(CurrentGroupName());
    if (!files::FileExists(file)) return true;
    const std::optional<std::string> bytes = files::ReadFile(file);
    if (!bytes) return false;
    for (std::string& line : TextLines::Split(*bytes))
        m_rows.push_back({std::move(line), m_rows.size() + 1});
    return true;
}

bool PhraseLibrary::SavePhrases() {
    if (!m_current) return false;
    std::string bytes;
    for (const PhraseRow& row : m_rows) {
        // A phrase typed over several lines is stored as several phrases.
        std::string_view text = row.text;
        // Splits on LF and drops one trailing CR per piece: "a\r\nb" is written as "a\r\nb\r\n".
        // An empty row still writes an empty line.
        while (true) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            if (line.ends_with('\r')) line.remove_suffix(1);
            bytes += line;
            bytes += "\r\n";
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
    }
    // If the replace fails, the flag stays set so the edits are not taken as stored.
    if (!files::AtomicReplace(GroupFile(CurrentGroupName()), bytes)) return false;
    m_modified = false;
    return true;
}

std::size_t PhraseLibrary::EditText(std::optional<std::size_t> selectedRow, std::string_view text) {
    // nullopt maps to one past the end, so it takes the same append path as an out-of-range row.
    std::size_t row = selectedRow.value_or(m_rows.size());
    if (row >= m_rows.size()) {
        // Typing with no row selected makes one, rather than dropping the text.
        m_rows.push_back({std::string(), m_rows.empty() ? 1 : m_rows.back().ordinal + 1});
        row = m_rows.size() - 1;
    }
    m_rows[row].text = text;
    m_modified = true;
    return row;
}

std::size_t PhraseLibrary::NewPhrase() {
    // Reuses a trailing empty row, so repeated clicks do not pile up empty rows.
    if (m_rows.empty() || !m_rows.back().text.empty())
        m_rows.push_back({std::string(), m_rows.empty() ? 1 : m_rows.back().ordinal + 1});
    return m_rows.size() - 1;
}

std::optional<std::size_t> PhraseLibrary::DeletePhrases(std::span<const std::size_t> rows) {
    std::vector<std::size_t> sorted;
    for (std::size_t row : rows) {
        if (row < m_rows.size()) sorted.push_back(row);
    }
    // Sorted and deduplicated, then erased from the highest index down, so each erase leaves the
    // rows still to be erased in place.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
        m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(*it));
    if (!sorted.empty()) m_modified = true;
    if (m_rows.empty()) return std::nullopt;
    // Example: with five rows, deleting 1 and 3 leaves three and selects min(1, 2) = 1; deleting
    // only row 4 selects 3. If nothing was deleted, the last row is chosen.
    return sorted.empty() ? m_rows.size() - 1 : std::min(sorted.front(), m_rows.size() - 1);
}

void PhraseLibrary::AddPhrase(std::string_view text) {
    for (std::string& line : TextLines::Split(text))
        m_rows.push_back({std::move(line), m_rows.empty() ? 1 : m_rows.back().ordinal + 1});
    // Marked modified even when the text yields no lines.
    m_modified = true;
}

PhraseLibrary::GroupResult PhraseLibrary::AddGroup(std::string_view name) {
    const GroupResult result = m_groups.AddWithFile(name, GroupFile(name));
    // On success the last group in the list becomes current and is loaded.
    if (result.change == GroupChange::Done) SelectGroup(m_groups.Count() - 1);
    return result;
}

PhraseLibrary::GroupResult PhraseLibrary::RenameGroup(std::size_t index, std::string_view newName) {
    // An index out of range is refused with NameCheck::Ok.
    if (index >= m_groups.Count()) return {GroupChange::Refused, LibraryGroups::NameCheck::Ok};
    const GroupResult result = m_groups.RenameWithFile(
        index, newName, GroupFile(m_groups.Name(index)), GroupFile(newName));
    if (result.change == GroupChange::Done) SelectGroup(index);
    return result;
}

bool PhraseLibrary::RemoveGroups(std::span<const std::size_t> indexes) {
    std::vector<std::size_t> sorted;
    for (std::size_t index : indexes) {
        if (index < m_groups.Count()) sorted.push_back(index);
    }
    // Descending order, then unique, so removing a higher index first keeps the lower indexes
    // valid.
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    bool currentRemoved = false;
    for (std::size_t index : sorted) {
        std::error_code ec;
        // An error removing the file is ignored, and the list entry is removed regardless.
        fs::remove(GroupFile(m_groups.Name(index)), ec);
        m_groups.Remove(index);
        // The current index moves down once for each removed group below it. Example: current 3
        // with groups 5 and 1 removed becomes 2.
        if (m_current && *m_current == index)
            currentRemoved = true;
        else if (m_current && *m_current > index)
            --*m_current;
    }
    // The list is saved once after all removals, and that result is what the call returns.
    const bool saved = m_groups.Save();
    if (currentRemoved) {
        // The removed group's rows must never be written back under another group's name.
        m_current.reset();
        m_rows.clear();
        m_modified = false;
        if (m_groups.Count() > 0) SelectGroup(0);
    }
    return saved;
}

std::optional<std::size_t> PhraseLibrary::ImportText(const fs::path& file) {
    const std::optional<std::vector<std::string>> read = TextLines::ReadFile(file);
    if (!read) return std::nullopt;
    const std::vector<std::string>& lines = *read;
    for (const std::string& line : lines)
        m_rows.push_back({line, m_rows.empty() ? 1 : m_rows.back().ordinal + 1});
    // Only a non-empty import marks modified; ordinals continue from the last row.
    if (!lines.empty()) m_modified = true;
    return lines.size();
}

bool PhraseLibrary::ExportText(const fs::path& file) const {
    std::string bytes;
    for (const PhraseRow& row : m_rows) {
        // Unlike SavePhrases, empty rows are skipped and a row's text is written as it is, without
        // splitting on LF.
        if (row.text.empty()) continue;
        bytes += row.text;
        bytes += "\r\n";
    }
    return files::AtomicReplace(file, bytes);
}

}  // namespace mervane
