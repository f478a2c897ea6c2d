/*
 * Keeps the NameCard folder's group list, the current group's cards as a working copy, and a
 * blacklist and name index built from every group file, all in step with the files on disk.
 * Selecting a group reads its file into the card list and keeps the raw bytes. Saving first merges
 * in cards another writer appended since then, then replaces the file atomically. Group and card
 * changes mark the indexes stale, and EnsureIndexes rereads every group file on the next lookup.
 */
#include "addressbook/address_book.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <unordered_set>

#include "addressbook/card_line.h"
#include "addressbook/contact_group_file.h"
#include "addressbook/recipient_list.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

// Keeps only indexes below size, sorts them largest first and drops repeats. Callers can then
// remove entries one by one without shifting the ones still to come. Example: {1, 5, 1, 3} with
// size 4 becomes {3, 1, 1} after sorting, then {3, 1}.
std::vector<std::size_t> DescendingUnique(std::span<const std::size_t> indexes, std::size_t size) {
    std::vector<std::size_t> sorted;
    for (std::size_t index : indexes) {
        if (index < size) sorted.push_back(index);
    }
    std::sort(sorted.rbegin(), sorted.rend());
    // std::unique only removes adjacent repeats, and the sort has made every repeat adjacent.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

}  // namespace

// m_programFolder is declared before m_groups, so it is already set when the list path is built
// from it. Nothing is read until LoadGroupTable or LoadGroupList runs.
AddressBook::AddressBook(fs::path programFolder)
    : m_programFolder(std::move(programFolder)),
      m_groups(m_programFolder / "NameCard" / CmpBackup::ListEntryName(), ListFormat()) {}

GroupListFormat AddressBook::ListFormat() { return {"联系组", kMaxGroups, kListValueBytes, false}; }

fs::path AddressBook::Folder() const { return m_programFolder / "NameCard"; }

fs::path AddressBook::GroupFile(std::string_view group) const {
    return Folder() / files::FsPath(CmpBackup::GroupFileName(group));
}

std::string AddressBook::CurrentGroupName() const {
    return m_current ? m_groups.Name(*m_current) : std::string();
}

void AddressBook::LoadGroupTable() {
    LoadGroupList();
    if (m_groups.Count() > 0) SelectGroup(0);
}

void AddressBook::LoadGroupList() {
    m_groups.Load();
    // Every cached view is dropped. With no group current, SaveGroupCards refuses to write until a
    // group is selected again.
    m_indexesStale = true;
    m_current.reset();
    m_currentUnreadable = false;
    m_cards.Clear();
}

bool AddressBook::SelectGroup(std::size_t index) {
    // An out-of-range index leaves the current group and its cards untouched.
    if (index >= m_groups.Count()) return false;
    m_current = index;
    return LoadGroupCards();
}

bool AddressBook::LoadGroupCards() {
    if (!m_current) {
        m_cards.Clear();
        return false;
    }
    std::optional<std::string> bytes = ContactGroupFile::ReadBytes(GroupFile(CurrentGroupName()));
    // The flag is set before the early return. A failed read therefore blocks SaveGroupCards from
    // writing the empty list over a file that exists.
    m_currentUnreadable = !bytes;
    if (!bytes) {
        m_cards.Clear();
        return false;
    }
    m_cards.Assign(ContactGroupFile::Parse(*bytes));
    // These bytes are the baseline that KeepCardsAddedOnDisk compares the file against.
    m_fileBytes = std::move(*bytes);
    // Regions looked up now are stored at once, so the next load need not ask again.
    if (m_cards.DeriveCarriersAndRegions(m_region)) SaveGroupCards();
    // Cleared even when that save failed, so carriers and regions derived on load do not by
    // themselves mark the group as changed.
    m_cards.SetModified(false);
    return true;
}

bool AddressBook::SaveGroupCards() {
    // The merge, formatting and atomic replace come in that order. m_fileBytes and the modified
    // flag change only after the write succeeds, so a failed attempt is retried against the old
    // baseline.
    if (!m_current || m_currentUnreadable) return false;
    KeepCardsAddedOnDisk();
    std::string bytes = ContactGroupFile::Format(m_cards.Cards());
    if (!files::AtomicReplace(GroupFile(CurrentGroupName()), bytes)) return false;
    m_fileBytes = std::move(bytes);
    m_cards.SetModified(false);
    m_indexesStale = true;
    return true;
}

// Compares cards by their formatted line. A card is appended only if it is on disk now but was
// neither in the baseline nor in the working copy. Example: the baseline held A and B, the user
// deleted B and added C, and another writer appended D. Known is then {A, B, C}, the disk holds A,
// B, D, and only D is appended.
void AddressBook::KeepCardsAddedOnDisk() {
    const std::optional<std::string> onDisk =
        ContactGroupFile::ReadBytes(GroupFile(CurrentGroupName()));
    // Unchanged (the usual case) or unreadable: nothing to keep.
    if (!onDisk || *onDisk == m_fileBytes) return;
    std::unordered_set<std::string> known;
    // A card the file held before was removed or edited here on purpose.
    for (const NameCard& card : ContactGroupFile::Parse(m_fileBytes))
        known.insert(CardLine::Format(card));
    for (const CardRow& row : m_cards.Rows()) known.insert(CardLine::Format(row.card));
    std::vector<NameCard> added;
    for (NameCard& card : ContactGroupFile::Parse(*onDisk))
        if (known.insert(CardLine::Format(card)).second) added.push_back(std::move(card));
    if (!added.empty()) m_cards.AppendCards(std::move(added));
}

void AddressBook::ReloadGroupList() {
    const std::string current = CurrentGroupName();
    m_groups.Load();
    m_indexesStale = true;
    // The current group is found again by name, since the list on disk may hold it at another
    // index. Its cards are not reloaded here.
    if (m_current) m_current = m_groups.Find(current);
}

AddressBook::GroupResult AddressBook::AddGroup(std::string_view name) {
    const GroupResult result = m_groups.AddWithFile(name, GroupFile(name));
    // Only a Done result selects the new group, at index Count() - 1, which drops the previous
    // working copy.
    if (result.change != GroupChange::Done) return result;
    m_indexesStale = true;
    SelectGroup(m_groups.Count() - 1);
    return result;
}

AddressBook::GroupResult AddressBook::RenameGroup(std::size_t index, std::string_view newName) {
    // Reported with NameCheck::Ok, so the page shows no name message for a stale index.
    if (index >= m_groups.Count()) return {GroupChange::Refused, LibraryGroups::NameCheck::Ok};
    const GroupResult result = m_groups.RenameWithFile(
        index, newName, GroupFile(m_groups.Name(index)), GroupFile(newName));
    if (result.change != GroupChange::Done) return result;
    m_indexesStale = true;
    SelectGroup(index);
    return result;
}

bool AddressBook::RemoveGroups(std::span<const std::size_t> indexes) {
    // Descending order keeps each remaining index valid as Remove shifts later entries down.
    // Example: removing {0, 2} from [a, b, c] removes c, then a, and leaves [b]. A file that
    // cannot be deleted is skipped through the error_code.
    for (std::size_t index : DescendingUnique(indexes, m_groups.Count())) {
        std::error_code ec;
        fs::remove(GroupFile(m_groups.Name(index)), ec);
        m_groups.Remove(index);
    }
    const bool saved = m_groups.Save();
    m_indexesStale = true;
    // Reset first so that SelectGroup(0) loads the group. With no groups left, the stale cards are
    // cleared instead.
    m_current.reset();
    if (m_groups.Count() > 0)
        SelectGroup(0);
    else
        m_cards.Clear();
    return saved;
}

AddressBook::MoveResult AddressBook::MoveCards(std::span<const std::size_t> rows,
                                               std::size_t targetGroup) {
    if (!m_current || targetGroup >= m_groups.Count() || targetGroup == *m_current)
        return MoveResult::TargetFailed;
    std::vector<NameCard> moving;
    // Rows are gathered largest first and then reversed, so the target receives the cards in list
    // order, each once. Example: rows {4, 1, 4} give the cards of rows 1, then 4.
    for (std::size_t row : DescendingUnique(rows, m_cards.Size()))
        moving.push_back(m_cards.Row(row).card);
    std::reverse(moving.begin(), moving.end());
    if (moving.empty()) return MoveResult::Done;
    // The target first: a failure then leaves both groups as they were.
    if (!ContactGroupFile::Append(GroupFile(m_groups.Name(targetGroup)), moving))
        return MoveResult::TargetFailed;
    m_indexesStale = true;
    m_cards.RemoveRows(rows);
    // If this save fails, the cards are already in the target file but still in the current
    // group's file.
    return SaveGroupCards() ? MoveResult::Done : MoveResult::SaveFailed;
}

void AddressBook::IndexGroup(const std::string& name, const std::vector<NameCard>& cards) const {
    // Only the group named Blacklist::GroupName() feeds the blacklist, while every group feeds the
    // name index.
    if (name == Blacklist::GroupName()) m_blacklist.Assign(cards);
    m_names.AddGroup(cards);
}

// A const method that rebuilds the mutable caches. An unreadable group file is skipped, so its
// numbers are neither blacklisted nor named.
void AddressBook::EnsureIndexes() const {
    if (!m_indexesStale) return;
    m_blacklist.Clear();
    m_names.Clear();
    for (const std::string& group : m_groups.Names()) {
        if (auto cards = ContactGroupFile::Read(GroupFile(group))) IndexGroup(group, *cards);
    }
    m_indexesStale = false;
}

const Blacklist& AddressBook::GetBlacklist() const {
    EnsureIndexes();
    return m_blacklist;
}

std::optional<std::string> AddressBook::LookupContactName(std::string_view number) const {
    EnsureIndexes();
    return m_names.Lookup(number);
}

// Rebuilds both indexes in this pass instead of through EnsureIndexes, reading each file only
// once. An unreadable file becomes an empty group. Each entry reads "name-mobile" with a 1-based
// ordinal. A group "x" with 3 cards of the kind gets the text "x(3)", and total sums every group.
AddressTree AddressBook::BuildAddressTree(MessageKind kind) {
    AddressTree tree;
    m_blacklist.Clear();
    m_names.Clear();
    for (const std::string& group : m_groups.Names()) {
        const std::vector<NameCard> cards =
            ContactGroupFile::Read(GroupFile(group)).value_or(std::vector<NameCard>{});
        IndexGroup(group, cards);
        AddressTreeGroup item;
        for (const NameCard& card : cards) {
            if (kind == MessageKind::Sms ? !card.TakesSms() : !card.TakesMms()) continue;
            item.cards.push_back({card.Name() + "-" + card.Mobile(), item.cards.size() + 1});
        }
        char count[32];
        std::snprintf(count, sizeof count, "(%zu)", item.cards.size());
        item.text = group + count;
        tree.total += item.cards.size();
        tree.groups.push_back(std::move(item));
    }
    m_indexesStale = false;
    return tree;
}

// Skips rows past the list and numbers already taken, then stops at the first number the list
// refuses. A number missing from the name index is added with an empty name.
std::size_t AddressBook::SendToSelected(std::span<const std::size_t> rows, MessageKind kind,
                                        RecipientList& list) const {
    list.Clear();
    EnsureIndexes();
    std::unordered_set<std::string> taken;
    for (std::size_t row : rows) {
        if (row >= m_cards.Size()) continue;
        const NameCard& card = m_cards.Row(row).card;
        if (kind == MessageKind::Sms ? !card.TakesSms() : !card.TakesMms()) continue;
        if (m_blacklist.Contains(card.Mobile())) continue;
        if (!taken.insert(card.Mobile()).second) continue;
        if (!list.Add(m_names.Lookup(card.Mobile()).value_or(std::string()), card.Mobile())) break;
    }
    return list.Count();
}

fs::path AddressBook::BackupFileName(const fs::path& chosen) {
    const std::string name = chosen.filename().string();
    // Searches for ".cmp" anywhere in the case-folded name, not only at its end. "book.CMP" is
    // kept, and "book" becomes "book.cmp".
    if (gbk::FoldCaseAscii(name).find(".cmp") != std::string::npos) return chosen;
    fs::path withExtension = chosen;
    withExtension += ".cmp";
    return withExtension;
}

CmpBackup::Result AddressBook::Backup(const fs::path& file) const {
    return CmpBackup::Backup(Folder(), m_groups.Names(), BackupFileName(file));
}

CmpBackup::Result AddressBook::Restore(const fs::path& file) {
    const CmpBackup::Result result = CmpBackup::Restore(Folder(), file);
    // Only a clean restore reloads the table; after a problem the current state stays as it was.
    if (result.problem == CmpBackup::Problem::None) LoadGroupTable();
    return result;
}

}  // namespace mervane
