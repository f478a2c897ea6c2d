#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "messaging/number_key_set.h"
#include "messaging/recipient_list_view.h"
#include "shell/room.h"

namespace mervane {

class AddressBookPage;
class CTarvexDlg;
class MmsPage;
struct SendGuards;

// The recipient lists of both send pages (m_SelectedMan on the MMS page, m_SelectedMan_SMS on
// the SMS page): typed numbers, the address trees, number files, the reply route from the
// received list, deleting and clearing. The lists themselves are SendLists; this room reads the
// controls and says how it went.
class RecipientsPage : public Room {
public:
    // mms: the MMS page, whose status line frames the text with the frame summary (nullptr:
    // the plain status line).
    RecipientsPage(CTarvexDlg& dlg, SendGuards& guards, MmsPage* mms = nullptr);

    // Names and the blacklist come from the address book once it is loaded (nullptr: none).
    void SetAddressBook(AddressBookPage* book) { m_book = book; }
    RecipientListView& MmsList() { return m_mms; }
    RecipientListView& SmsList() { return m_sms; }

    void OnStartLibraries() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;

private:
    RecipientListView& Current();
    bool IsMms(const RecipientListView& view) const { return &view == &m_mms; }
    void Status(const RecipientListView& view, const std::string& text);
    std::string NameOf(std::string_view number) const;
    // The blacklist's keys, read from the address book again when refresh.
    const NumberKeySet* Blacklist(bool refresh);

    void AddRecipients();
    void AddTyped(RecipientListView& view, std::string_view text);
    void AddFromTree(RecipientListView& view);
    void RefuseEmptyChoice(RecipientListView& view);
    void ImportMenu();
    void ImportFromText();
    void RemoveSelected();
    void ClearList();
    void AddTreeContact(RecipientListView& view, int treeId, TreeItemId item);
    void RemoveFirstSelectedRow(RecipientListView& view);
    void ReplyToSelectedSenders(RecipientListView& view);

    CTarvexDlg& m_dlg;
    SendGuards& m_guards;
    MmsPage* m_mmsPage;
    AddressBookPage* m_book = nullptr;
    RecipientListView m_mms;
    RecipientListView m_sms;
    NumberKeySet m_blacklist;
};

}  // namespace mervane
