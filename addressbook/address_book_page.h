#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/address_book.h"
#include "addressbook/card_list_view.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
class RecipientList;
class SegmentDatabase;
struct MenuItem;

// The address-book page: the group tree, the card list of the current group with its pop-up
// menu and the card editor, import and export, the number scan and the clean-up report, backup
// and restore, and the address trees of the two send pages. The work is the AddressBook's; the
// page reads the controls, asks the questions and shows the outcome.
class AddressBookPage : public Room {
public:
    // The card-list menu's clean-up report: the page handles it where the menu is shown.
    static constexpr int kCmdNumberReport = 5139;

    // segments: the number-segment database for regions, or nullptr.
    AddressBookPage(CTarvexDlg& dlg, SegmentDatabase* segments);
    ~AddressBookPage() override;

    // The send pages' recipient lists, which "发送短信" and "发送手机报" fill; without them those
    // commands do nothing.
    void SetRecipientLists(RecipientList* sms, RecipientList* mms);
    // The address book, once loaded at start-up (nullptr before): blacklist and names.
    AddressBook* Book() { return m_book.get(); }
    // The clean-up report ("号码体检") of any number list, a send list before sending as well as
    // the current group: shown in the report window.
    void ShowNumberReport(const std::vector<std::string>& numbers);
    // Another writer added cards to the blacklist group (an unsubscribe reply), perhaps making
    // the group: the group tree and send trees show it, and the blacklist, when it is the
    // current group without unsaved edits, is loaded again. Unsaved edits stay; saving them
    // keeps the new cards (AddressBook::SaveGroupCards).
    void BlacklistChanged();

    void OnStartLibraries() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;
    bool OnQueryClose() override;

private:
    // Groups.
    void FillGroupTree();
    std::optional<std::size_t> GroupOfItem(TreeItemId item) const;
    void OnGroupSelected(TreeItemId item);
    bool SettleModifiedGroup();
    void AddGroup();
    void RenameGroup(std::optional<std::size_t> index, const std::string& newName);
    void RemoveGroups();
    bool ShowGroupChange(const AddressBook::GroupResult& result);

    // Cards.
    void ShowCards();
    void ShowCardMenu(int row);
    std::vector<MenuItem> CardMenu(bool hitRow) const;
    void NewCard();
    void EditCard();
    void DeleteCards();
    void MoveCards(std::size_t target);
    void SetSubscription(bool sms, bool yes);
    void SendToSelected(MessageKind kind);
    void Find();
    void Scan();
    void ReportOnGroup();
    void Import(bool filtered);
    void Export();
    void Sort(int column);

    // The whole book.
    bool Save();
    void Backup();
    void Restore();
    void RebuildSendTrees();
    void Say(const std::string& text);

    CTarvexDlg& m_dlg;
    SegmentDatabase* m_segments;
    std::unique_ptr<AddressBook> m_book;
    CardListView m_list;
    RecipientList* m_smsRecipients = nullptr;
    RecipientList* m_mmsRecipients = nullptr;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
};

}  // namespace mervane
