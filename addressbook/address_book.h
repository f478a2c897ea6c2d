#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/address_tree.h"
#include "addressbook/blacklist.h"
#include "addressbook/card_list.h"
#include "addressbook/cmp_backup.h"
#include "addressbook/name_index.h"
#include "common/library_groups.h"

namespace mervane {

class RecipientList;

// The address book in the working folder "NameCard": the group list "NameCardgroup.ini"
// (section "联系组"), one card file "<group>.txt" per group, the current group's cards as the
// working copy (CardList), the blacklist and the name index. Windowless: the page asks the
// questions and shows the messages, this class does the work and says how it went.
class AddressBook {
public:
    static constexpr std::size_t kMaxGroups = 256;
    static constexpr std::size_t kListValueBytes = 5120;

    explicit AddressBook(std::filesystem::path programFolder);

    // The lookup used for regions of new, edited, imported and loaded cards; none (the
    // default) leaves regions empty and loading looks none up.
    void SetRegionLookup(RegionOfNumberFn region) { m_region = std::move(region); }
    const RegionOfNumberFn& RegionLookup() const { return m_region; }

    std::filesystem::path Folder() const;                           // <program>/NameCard
    std::filesystem::path GroupFile(std::string_view group) const;  // <folder>/<group>.txt

    // Reads the group list; the first group becomes current and is loaded (no group: none is
    // current, the list is empty). The blacklist and name index are read again on next use.
    void LoadGroupTable();
    // Reads the group list only: no group is current and the card list is empty (for callers
    // that pick their group themselves).
    void LoadGroupList();

    const LibraryGroups& Groups() const { return m_groups; }
    std::optional<std::size_t> CurrentGroup() const { return m_current; }
    // The current group's name; empty when none.
    std::string CurrentGroupName() const;
    CardList& Cards() { return m_cards; }
    const CardList& Cards() const { return m_cards; }

    // Makes the group current and loads its cards (the caller has settled the save question;
    // unsaved changes of the old group are dropped). False when the index is out of range or
    // the file exists but cannot be read (the list is then empty and the group current).
    bool SelectGroup(std::size_t index);
    // Reloads the current group's file: carriers derived, missing regions looked up (and then
    // saved), ordinals set, modified cleared. False when the file cannot be read; the group is
    // then never saved over until it loads, so an unreadable file is not replaced by nothing.
    bool LoadGroupCards();
    // Writes the current group's file from the list (atomically). Cards another writer added to
    // the file since it was loaded or saved (an unsubscribe reply's blacklist card) are first
    // appended to the list, so an older copy never replaces them. On success the modified flag
    // is cleared and the blacklist and name index are brought up to date; on failure the flag
    // stays set and the file is as it was.
    bool SaveGroupCards();
    // Another writer changed the group list or group files: the list is read again (the current
    // group and its working copy stay as they are) and the blacklist and name index are rebuilt
    // on next use.
    void ReloadGroupList();

    using GroupChange = LibraryGroups::GroupChange;
    using GroupResult = LibraryGroups::GroupResult;
    // A new group at the end: its card file is kept when it exists, else created empty; the
    // list file is rewritten; the new group becomes current (loaded).
    GroupResult AddGroup(std::string_view name);
    // Renames a group: an existing file of the new name is kept, else the old file is moved,
    // else an empty one created; the list file is rewritten; the group becomes current.
    GroupResult RenameGroup(std::size_t index, std::string_view newName);
    // Deletes the groups' card files and removes them from the list (list file rewritten);
    // the first group left becomes current. False when the list file could not be written
    // (the groups stay listed; their files are gone).
    bool RemoveGroups(std::span<const std::size_t> indexes);

    enum class MoveResult {
        Done,
        TargetFailed,  // "移动名单失败！": the target could not be written, nothing changed
        SaveFailed,    // moved into the target, but the current group could not be saved
    };
    // Moves the rows to another group: the target's file is written first (a missing final
    // line break added), then the rows are removed and the current group saved.
    MoveResult MoveCards(std::span<const std::size_t> rows, std::size_t targetGroup);

    // The blacklist (group "黑名单", every number at full length) and the name of a number:
    // both kept current by load, save, move, group changes and restore.
    const Blacklist& GetBlacklist() const;
    std::optional<std::string> LookupContactName(std::string_view number) const;

    // The content of a send page's address tree, from every group file (cards refusing the
    // kind are left out). Refreshes the blacklist and the name index in the same pass.
    AddressTree BuildAddressTree(MessageKind kind);

    // "发送短信" / "发送手机报": the list is emptied, then each selected row's number is added
    // once, with its name from the name index, skipping blacklisted numbers and cards that
    // refuse the kind, until the list is full. Returns the count of the list.
    std::size_t SendToSelected(std::span<const std::size_t> rows, MessageKind kind,
                               RecipientList& list) const;

    // BackupAddressBook to file (".cmp" appended unless the name holds it, ignoring case).
    CmpBackup::Result Backup(const std::filesystem::path& file) const;
    // RestoreAddressBook: checked as a whole, staged, renamed into place; then the group table
    // is loaded again (modified cleared). On a problem nothing changed and nothing is reloaded.
    CmpBackup::Result Restore(const std::filesystem::path& file);

    // The backup file name a chosen name becomes: ".cmp" appended unless it holds ".cmp"
    // (ignoring case).
    static std::filesystem::path BackupFileName(const std::filesystem::path& chosen);
    static GroupListFormat ListFormat();

private:
    // The blacklist and the name index are rebuilt from the files on first use after a change.
    void EnsureIndexes() const;
    void IndexGroup(const std::string& name, const std::vector<NameCard>& cards) const;
    void KeepCardsAddedOnDisk();

    std::filesystem::path m_programFolder;
    LibraryGroups m_groups;
    std::optional<std::size_t> m_current;
    bool m_currentUnreadable = false;
    CardList m_cards;
    // The current group's file as loaded or last saved: what the working copy started from.
    std::string m_fileBytes;
    RegionOfNumberFn m_region;
    mutable Blacklist m_blacklist;
    mutable NameIndex m_names;
    mutable bool m_indexesStale = true;
};

}  // namespace mervane
