/*
 * Fills and empties the recipient lists of the two send pages from the dialog's controls: typed
 * numbers, checked address-tree items, a text file of numbers and the selected rows of the
 * received list. Commands, menu ids and double-clicks go to handlers that take the current page's
 * list, or the list the event names. Each handler appends or removes through RecipientListView,
 * shows the new count and writes the outcome to that page's status line. Both views share one
 * blacklist key set, read again from the address book whenever a view syncs with refresh.
 */
#include "messaging/recipients_page.h"

#include <cstdio>
#include <vector>

#include "addressbook/address_book_page.h"
#include "common/file_names.h"
#include "common/gbk.h"
#include "messaging/blacklist_keys.h"
#include "messaging/number_file_import.h"
#include "messaging/recipient_number.h"
#include "messaging/send_guards.h"
#include "mms/mms_page.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// Menu id of the import entry: the popup in ImportMenu returns it, and OnMenuCommand acts on it
// too when it arrives as a menu command.
constexpr int kCmdImportText = 5111;
constexpr int kCmdReplySms = 2104;
constexpr int kCmdReplyMms = 2105;
// Cell index of the sender's number in a row of the received list; rows with no cell at this index
// are passed over.
constexpr int kRecvNumberColumn = 3;
// Character limit set on both number edits at start-up.
constexpr std::size_t kNumberEditChars = 15;

constexpr const char* kNoChoice = "请选择联系人或输入正确的电话号码!";
constexpr const char* kAddFailed = "添加号码失败";
constexpr const char* kAddFull = "添加号码已满";
constexpr const char* kAddDone = "添加号码成功";
// A typed number that is listed already or blacklisted is not added, and the line says so.
constexpr const char* kAddRefused = "号码已在收信人列表或黑名单中，未添加";

// A contact item of an address tree: name, "-", number, split at the last "-".
struct TreeContact {
    std::string name, number;
};
// Splits at the last dash, so a name holding dashes stays whole: "A-B-123" gives name "A-B" and
// number "123". Text with no dash gives no contact, and a trailing dash gives an empty number.
std::optional<TreeContact> SplitContact(const std::string& text) {
    const std::size_t dash = text.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    return TreeContact{text.substr(0, dash), text.substr(dash + 1)};
}

// Status text after a file import; when the list filled up it also gives how many numbers were
// left out. snprintf cuts the text at 160 bytes.
std::string ImportedText(const NumberFileImport::Counts& counts) {
    char text[160];
    if (counts.full)
        std::snprintf(text, sizeof text, "已经添加%zu个号码，添加号码已满，%zu个号码未添加",
                      counts.added, counts.leftOut);
    else
        std::snprintf(text, sizeof text, "已经添加%zu个号码", counts.added);
    return text;
}

}  // namespace

RecipientsPage::RecipientsPage(CTarvexDlg& dlg, SendGuards& guards, MmsPage* mms)
    : m_dlg(dlg),
      m_guards(guards),
      m_mmsPage(mms),
      m_mms(dlg, ctl::kMmsRecipientList, "m_SelectedManNumber", guards.mms),
      m_sms(dlg, ctl::kSmsRecipientList, "m_SelectedManNumber_SMS", guards.sms) {
    // Both views get the same callback and so the same key set: a refresh made for one list also
    // changes the keys the other sees.
    const auto blacklist = [this](bool refresh) { return Blacklist(refresh); };
    m_mms.SetBlacklistSource(blacklist);
    m_sms.SetBlacklistSource(blacklist);
}

void RecipientsPage::OnStartLibraries() {
    // The arrays keep the capacity read at start-up for the life of the window.
    const auto capacity = static_cast<std::size_t>(m_dlg.MaxSelectPhoneNumber());
    for (int edit : {ctl::kMmsNumberEdit, ctl::kSmsNumberEdit})
        m_dlg.Controls().Edit(edit).maxChars = kNumberEditChars;
    // Each list is sized to the capacity, and its control gets one column only if it has none yet,
    // so calling this again adds no column; the width is the control's width less 4.
    for (RecipientListView* view : {&m_mms, &m_sms}) {
        view->List().Allocate(capacity);
        ListModel& model = m_dlg.Controls().List(view->ListId());
        // One column: the contact's name, or the number when the book has no name for it.
        if (model.columns.empty())
            model.columns.push_back(
                {"收信人", m_dlg.Controls().Get(view->ListId()).rect.width - 4});
    }
}

// Any page other than the MMS page selects the SMS list.
RecipientListView& RecipientsPage::Current() {
    return m_dlg.CurrentPage() == kPageMms ? m_mms : m_sms;
}

// SMS text goes to the dialog's SMS line; MMS text goes to the MMS page when one was given, else
// to the dialog's MMS line.
void RecipientsPage::Status(const RecipientListView& view, const std::string& text) {
    if (!IsMms(view))
        m_dlg.SetSMSStatus(text);
    else if (m_mmsPage)
        m_mmsPage->SetMMSStatus(text);
    else
        m_dlg.SetMMSStatus(text);
}

// Empty when no address book is set, none is loaded, or the number has no contact.
std::string RecipientsPage::NameOf(std::string_view number) const {
    if (!m_book || !m_book->Book()) return {};
    return m_book->Book()->LookupContactName(number).value_or(std::string());
}

// Null while no book is loaded; without refresh it returns the keys read last, which start empty.
const NumberKeySet* RecipientsPage::Blacklist(bool refresh) {
    if (!m_book || !m_book->Book()) return nullptr;
    if (refresh) m_blacklist = BlacklistKeys::InBook(*m_book->Book());
    return &m_blacklist;
}

// Unknown commands and the argument are ignored.
void RecipientsPage::OnCommand(std::string_view command, std::string_view) {
    if (command == "IDF_ADDPHONE")
        AddRecipients();
    else if (command == "IDF_INSERTPHONE")
        ImportMenu();
    else if (command == "IDF_DELETEPHONE")
        RemoveSelected();
    else if (command == "IDF_DELETEALLPHONE")
        ClearList();
}

void RecipientsPage::OnMenuCommand(int id) {
    if (id == kCmdImportText)
        ImportFromText();
    else if (id == kCmdReplySms)
        ReplyToSelectedSenders(m_sms);
    else if (id == kCmdReplyMms)
        ReplyToSelectedSenders(m_mms);
}

// Only double-clicks act: on an address tree they add that item to the matching list, and on a
// recipient list they remove its first selected row.
void RecipientsPage::OnControlEvent(const ControlEvent& event) {
    if (event.type != ControlEvent::Type::DoubleClick) return;
    switch (event.id) {
        case ctl::kMmsAddressTree:
            AddTreeContact(m_mms, event.id, event.index);
            break;
        case ctl::kSmsAddressTree:
            AddTreeContact(m_sms, event.id, event.index);
            break;
        case ctl::kMmsRecipientList:
            RemoveFirstSelectedRow(m_mms);
            break;
        case ctl::kSmsRecipientList:
            RemoveFirstSelectedRow(m_sms);
            break;
        default:
            break;
    }
}

void RecipientsPage::AddRecipients() {
    RecipientListView& view = Current();
    // The blacklist keys are read again before any add, so a number blacklisted since the last add
    // is caught.
    view.SyncBlacklist(true);
    const int editId = IsMms(view) ? ctl::kMmsNumberEdit : ctl::kSmsNumberEdit;
    const std::string typed(gbk::Trim(m_dlg.Controls().Text(editId)));
    // Five or more characters are taken as a typed number; shorter text, an empty edit included,
    // falls back to the checked tree items.
    if (gbk::CountChars(typed) >= 5)
        AddTyped(view, typed);
    else
        AddFromTree(view);
}

void RecipientsPage::AddTyped(RecipientListView& view, std::string_view text) {
    const int editId = IsMms(view) ? ctl::kMmsNumberEdit : ctl::kSmsNumberEdit;
    const auto number = recipient_number::Accept(text);
    // Whatever is typed goes into a provider request as it stands: text that is no number is
    // refused here and left in the edit to be corrected.
    if (!number) {
        RefuseEmptyChoice(view);
        return;
    }
    // The edit is emptied once the text is accepted as a number, even when the list then turns out
    // full or refuses it.
    m_dlg.Controls().SetText(editId, "");
    // The name comes from the address book; an unknown number gets an empty name.
    const SendList::Outcome outcome = view.Append(NameOf(*number), *number);
    view.ShowCount();
    if (outcome == SendList::Outcome::Full) {
        Status(view, kAddFull);
    } else if (outcome == SendList::Outcome::Refused) {
        Status(view, kAddRefused);
    } else {
        Status(view, kAddDone);
        // The guard is cleared only when the number went in; a full or refusing list leaves it as
        // it was.
        view.ClearGuard();
    }
}

// Shows the message box, puts the caret after the edit's text, focuses the edit and sets the
// failure status.
void RecipientsPage::RefuseEmptyChoice(RecipientListView& view) {
    const int editId = IsMms(view) ? ctl::kMmsNumberEdit : ctl::kSmsNumberEdit;
    m_dlg.GetUi().MessageBox(kNoChoice, MsgButtons::Ok, MsgIcon::None);
    ControlState& edit = m_dlg.Controls().Edit(editId);
    // selStart equal to selEnd is a bare caret with nothing selected.
    edit.selStart = edit.selEnd = static_cast<int>(edit.text.size());
    m_dlg.GetUi().FocusControl(editId);
    Status(view, kAddFailed);
}

void RecipientsPage::AddFromTree(RecipientListView& view) {
    TreeModel& tree =
        m_dlg.Controls().Tree(IsMms(view) ? ctl::kMmsAddressTree : ctl::kSmsAddressTree);
    const std::vector<TreeItemId> selected = tree.SelectedItems();
    if (selected.empty()) {
        RefuseEmptyChoice(view);
        return;
    }
    bool full = false;
    // Adds one contact item; false when the list had no room for it.
    const auto addContact = [&](TreeItemId item) {
        const auto contact = SplitContact(tree.Item(item).text);
        // An item with no dash is skipped and a refused number is passed over; both are still
        // unmarked, so only a full list stops the walk.
        if (contact && view.Append(contact->name, contact->number) == SendList::Outcome::Full)
            return false;
        tree.SetMark(item, false);
        return true;
    };
    // A group's children are added one by one, and the group is unmarked only once all of them
    // went in; after the list fills, the remaining selections keep their marks.
    for (TreeItemId item : selected) {
        if (full) break;
        // Children of a group already taken were deselected with it.
        if (!tree.IsMarked(item)) continue;
        const std::vector<TreeItemId>& children = tree.Item(item).children;
        if (children.empty()) {
            full = !addContact(item);
            continue;
        }
        for (TreeItemId child : children) {
            if (!addContact(child)) {
                full = true;
                break;
            }
        }
        if (!full) tree.SetMark(item, false);
    }
    view.ShowCount();
    // With room for 2 and a group of 3 children, the first two are added and unmarked, while the
    // third child and the group stay marked and the status reports full.
    if (full) {
        Status(view, kAddFull);
    } else {
        Status(view, kAddDone);
        view.ClearGuard();
    }
}

void RecipientsPage::ImportMenu() {
    // The popup has one entry; any other result imports nothing.
    const int chosen = m_dlg.GetUi().PopupMenu({{kCmdImportText, "从文本文件中导入"}});
    // The MMS status is set whatever page is current and whether or not the entry was chosen.
    if (m_mmsPage)
        m_mmsPage->SetMMSStatus("导入号码");
    else
        m_dlg.SetMMSStatus("导入号码");
    if (chosen == kCmdImportText) ImportFromText();
}

void RecipientsPage::ImportFromText() {
    RecipientListView& view = Current();
    // A full list is reported before any file dialog opens.
    if (view.List().Full()) {
        Status(view, kAddFull);
        return;
    }
    const auto file =
        m_dlg.GetUi().OpenFileDialog({"", "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||", ""});
    // A cancelled dialog changes nothing, the status included.
    if (!file) return;
    view.SyncBlacklist(true);
    // RunFile appends straight into the list; with no counts back, only the failure status is
    // shown.
    const auto counts = NumberFileImport::RunFile(files::FsPath(*file), view.List());
    if (!counts) {
        Status(view, kAddFailed);
        return;
    }
    // All rows are shown again, since an import may add many at once.
    view.ShowRows();
    view.ShowCount();
    Status(view, ImportedText(*counts));
    view.ClearGuard();
}

void RecipientsPage::RemoveSelected() {
    RecipientListView& view = Current();
    // The selection is read from the list control; with no rows selected, only the MMS page writes
    // a status.
    const std::vector<int> rows = m_dlg.Controls().Get(view.ListId()).list.SelectedRows();
    if (rows.empty()) {
        if (IsMms(view)) Status(view, "清除号码");
        return;
    }
    // All selected rows go in one call, then the rows and the count are shown again.
    view.List().Remove(rows);
    view.ShowRows();
    view.ShowCount();
    Status(view, "清除号码成功");
}

void RecipientsPage::ClearList() {
    RecipientListView& view = Current();
    // The status reports success even when the list was already empty.
    view.Clear();
    view.ShowCount();
    Status(view, "删除号码成功");
}

void RecipientsPage::AddTreeContact(RecipientListView& view, int treeId, TreeItemId item) {
    TreeModel& tree = m_dlg.Controls().Tree(treeId);
    // Does nothing when the list is full, the item is not in the tree or it has children; a
    // double-click adds single contacts only.
    if (view.List().Full() || !tree.Contains(item) || !tree.Item(item).children.empty()) return;
    view.SyncBlacklist(true);
    if (const auto contact = SplitContact(tree.Item(item).text)) {
        if (view.Append(contact->name, contact->number) == SendList::Outcome::Added)
            view.ClearGuard();
    }
    // The item is unmarked even when its number was refused or its text had no dash.
    tree.SetMark(item, false);
    view.ShowCount();
}

void RecipientsPage::RemoveFirstSelectedRow(RecipientListView& view) {
    const std::vector<int> rows = m_dlg.Controls().Get(view.ListId()).list.SelectedRows();
    if (!rows.empty()) {
        // Only the first selected row is removed, passed as a one-element array.
        const int first[] = {rows.front()};
        view.List().Remove(first);
        view.ShowRows();
    }
    view.ShowCount();
}

void RecipientsPage::ReplyToSelectedSenders(RecipientListView& view) {
    // The list is emptied first, so the reply goes only to the senders selected now; a full list
    // stops the walk at that row.
    view.Clear();
    const ListModel& received = m_dlg.Controls().Get(ctl::kRecvList).list;
    for (int row : received.SelectedRows()) {
        const std::vector<std::string>& cells = received.rows[row].cells;
        if (cells.size() <= kRecvNumberColumn) continue;
        const std::string& number = cells[kRecvNumberColumn];
        // The blacklist is not asked: the sender wrote to us.
        if (view.Append(NameOf(number), number, false) == SendList::Outcome::Full) break;
    }
    // The send page of the view's kind is opened after the list is filled, then the count is
    // shown.
    m_dlg.OpenSendPage(IsMms(view) ? kPageMms : kPageSms);
    view.ShowCount();
}

}  // namespace mervane
