/*
 * Connects the address book to the dialog's group tree, contact list, popup menus, prompts and
 * message boxes. User actions arrive through OnCommand, OnMenuCommand and OnControlEvent. Before
 * the current group is replaced, any unsaved changes to it are settled first. AddressBook then
 * does the work, and the page refreshes the tree, the list and the send pages' trees. The book is
 * created only in OnStartLibraries, and until then the three input handlers return early.
 */
#include "addressbook/address_book_page.h"

#include <ctime>

#include "addressbook/book_texts.h"
#include "addressbook/card_form.h"
#include "addressbook/contact_export.h"
#include "addressbook/contact_import.h"
#include "addressbook/group_question.h"
#include "addressbook/number_report_view.h"
#include "addressbook/recipient_list.h"
#include "addressbook/segment_database.h"
#include "addressbook/segment_table.h"
#include "addressbook/send_trees_view.h"
#include "addressbook/unsubscribe_log.h"
#include "common/file_names.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// Card-list menu commands.
constexpr int kCmdSelectAll = 2116;
constexpr int kCmdDeleteCards = 5100;
constexpr int kCmdEditCard = 5101;
constexpr int kCmdNewCard = 5102;
// Move commands use one id per group index, kCmdMoveFirst + index. The range 3000..3255 holds 256
// ids, matching AddressBook::kMaxGroups.
constexpr int kCmdMoveFirst = 3000;
constexpr int kCmdMoveLast = 3255;
constexpr int kCmdSmsYes = 2119;
constexpr int kCmdSmsNo = 2120;
constexpr int kCmdMmsYes = 2121;
constexpr int kCmdMmsNo = 2122;
constexpr int kCmdSendSms = 2106;
constexpr int kCmdSendMms = 2107;
constexpr int kCmdImport = 5131;
constexpr int kCmdExport = 5132;
constexpr int kCmdFind = 5135;
constexpr int kCmdScan = 5136;
constexpr int kCmdImportFiltered = 5137;

// Our own texts, where the program asks for a group name in a prompt.
constexpr const char* kNewGroupTitle = "新建组";
constexpr const char* kRenameGroupTitle = "重命名组";
constexpr const char* kGroupNameLabel = "请输入组名:";
constexpr const char* kReportBusyText = "正在检查号码，请稍候...";

// Gives the local date as YYYY-MM-DD, which EditCard receives with each edit. Its 10 characters
// and the terminator fit in 16 bytes.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

}  // namespace

// Only the list is bound here; m_book stays empty until OnStartLibraries.
AddressBookPage::AddressBookPage(CTarvexDlg& dlg, SegmentDatabase* segments)
    : m_dlg(dlg), m_segments(segments), m_list(dlg.Controls(), ctl::kContactList) {}

AddressBookPage::~AddressBookPage() = default;

// The lists are not owned. A null pointer makes SendToSelected do nothing for that kind.
void AddressBookPage::SetRecipientLists(RecipientList* sms, RecipientList* mms) {
    m_smsRecipients = sms;
    m_mmsRecipients = mms;
}

void AddressBookPage::Say(const std::string& text) {
    m_dlg.GetUi().MessageBox(text, MsgButtons::Ok, MsgIcon::None);
}

// The lambda copies the segments pointer, so every lookup goes through the database for as long as
// the book keeps the function. The region lookup is set before LoadGroupTable so that the first
// load can fill in missing regions.
void AddressBookPage::OnStartLibraries() {
    m_book = std::make_unique<AddressBook>(files::FsPath(m_dlg.ProgramFolder().string()));
    // Regions only with the segment database open; loading then looks up missing ones.
    if (m_segments && m_segments->IsOpen()) {
        SegmentDatabase* segments = m_segments;
        m_book->SetRegionLookup([segments](std::string_view number, std::string& region) {
            return segments->RegionOfNumber(number, region);
        });
    }
    m_book->LoadGroupTable();
    m_list.SetColumns();
    FillGroupTree();
    ShowCards();
    RebuildSendTrees();
}

// ---- groups ----

void AddressBookPage::FillGroupTree() {
    // Rebuilds the tree from scratch and stores each group's index as item data, which GroupOfItem
    // reads back. Only the current group is selected, and none when no group is current.
    TreeModel& tree = m_dlg.Controls().Tree(ctl::kGroupTree);
    tree.Clear();
    TreeItemId current = kNoItem;
    const std::vector<std::string>& names = m_book->Groups().Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TreeItemId item = tree.Insert(kNoItem, names[i], static_cast<std::int64_t>(i));
        if (m_book->CurrentGroup() == i) current = item;
    }
    if (current != kNoItem) tree.SelectOnly(current);
}

// Accepts only top-level items whose stored index is still within the group list, so items left
// from an older fill are rejected.
std::optional<std::size_t> AddressBookPage::GroupOfItem(TreeItemId item) const {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kGroupTree).tree;
    if (!tree.Contains(item) || tree.Item(item).parent != kNoItem) return std::nullopt;
    const auto index = static_cast<std::size_t>(tree.Item(item).data);
    if (index >= m_book->Groups().Count()) return std::nullopt;
    return index;
}

// Returns true when there is nothing to settle. Otherwise the shared question decides, with Save
// as its save action, and false tells the caller to abandon the change.
bool AddressBookPage::SettleModifiedGroup() {
    if (!m_book || !m_book->Cards().Modified()) return true;
    return mervane::SettleModifiedGroup(m_dlg.GetUi(), m_book->CurrentGroupName(),
                                        [this] { return Save(); });
}

void AddressBookPage::OnGroupSelected(TreeItemId item) {
    const std::optional<std::size_t> index = GroupOfItem(item);
    // Reselecting the current group does nothing, so its working copy is not reloaded.
    if (!index || index == m_book->CurrentGroup()) return;
    if (!SettleModifiedGroup()) {
        FillGroupTree();  // the current group stays selected
        return;
    }
    m_book->SelectGroup(*index);
    ShowCards();
}

// Shows a message only for a failed write or a name refused as Unsafe; other refusals stay silent.
// The tree and list are refilled in every case, since a Done result changes the current group. The
// send trees are rebuilt only on Done.
bool AddressBookPage::ShowGroupChange(const AddressBook::GroupResult& result) {
    using C = AddressBook::GroupChange;
    if (result.change == C::WriteFailed) Say(book_texts::kSaveFailed);
    if (result.change == C::Refused && result.check == LibraryGroups::NameCheck::Unsafe)
        Say(book_texts::kGroupNameRefused);
    FillGroupTree();
    ShowCards();
    if (result.change == C::Done) RebuildSendTrees();
    return result.change == C::Done;
}

void AddressBookPage::AddGroup() {
    if (m_book->Groups().Count() >= AddressBook::kMaxGroups) return;
    // Settled before the prompt, because a Done result makes the new group current and drops the
    // old working copy.
    if (!SettleModifiedGroup()) return;
    const auto name = m_dlg.GetUi().PromptString(kNewGroupTitle, kGroupNameLabel, "",
                                                 LibraryGroups::kTypedNameBytes);
    // An unnamed group is dropped; a name already there is refused without a word.
    if (!name || name->empty()) return;
    ShowGroupChange(m_book->AddGroup(*name));
}

void AddressBookPage::RenameGroup(std::optional<std::size_t> index, const std::string& newName) {
    // Shared by the rename prompt and the tree's label edit. An unknown item or an empty name is
    // ignored.
    if (!index || newName.empty()) return;
    ShowGroupChange(m_book->RenameGroup(*index, newName));
}

void AddressBookPage::RemoveGroups() {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kGroupTree).tree;
    std::vector<std::size_t> indexes;
    // Only top-level items with a valid index are collected. Only Yes proceeds, so Cancel and No
    // both leave everything alone.
    for (TreeItemId item : tree.SelectedItems())
        if (auto index = GroupOfItem(item)) indexes.push_back(*index);
    if (indexes.empty()) return;
    if (m_dlg.GetUi().MessageBox(book_texts::kDeleteGroupsQuestion, MsgButtons::YesNoCancel,
                                 MsgIcon::Question) != kIdYes)
        return;
    // The tree and list are refreshed even when the list file failed to save, because the card
    // files are already deleted.
    if (!m_book->RemoveGroups(indexes)) Say(book_texts::kSaveFailed);
    FillGroupTree();
    ShowCards();
    RebuildSendTrees();
}

// ---- cards ----

void AddressBookPage::ShowCards() {
    m_list.Refill(m_book->Cards());
    if (m_list.RowCount() > 0) m_list.SelectOnly(0);
}

// The items depend on whether the list has rows and whether the click hit a row. Edit needs
// exactly one selected row. Move needs at least two groups and offers every group except the
// current one. Export, find, scan and the report need rows, while import is always offered.
std::vector<MenuItem> AddressBookPage::CardMenu(bool hitRow) const {
    const bool rows = m_list.RowCount() > 0;
    std::vector<MenuItem> menu;
    const MenuItem separator{0, "", true};
    if (rows) {
        menu.push_back({kCmdSelectAll, "选择全部名单"});
        menu.push_back(separator);
    }
    menu.push_back({kCmdNewCard, "新建名单"});
    if (hitRow) {
        if (m_list.SelectedRows().size() == 1) menu.push_back({kCmdEditCard, "修改名单"});
        menu.push_back({kCmdDeleteCards, "删除名单"});
        const std::vector<std::string>& groups = m_book->Groups().Names();
        if (groups.size() >= 2) {
            MenuItem move{0, "移动名单至"};
            for (std::size_t i = 0; i < groups.size(); ++i)
                if (m_book->CurrentGroup() != i)
                    move.submenu.push_back({kCmdMoveFirst + static_cast<int>(i), groups[i]});
            menu.push_back(move);
        }
        MenuItem sms{0, "订阅短信"};
        sms.submenu = {{kCmdSmsYes, "是"}, {kCmdSmsNo, "否"}};
        MenuItem mms{0, "订阅彩信"};
        mms.submenu = {{kCmdMmsYes, "是"}, {kCmdMmsNo, "否"}};
        menu.push_back(sms);
        menu.push_back(mms);
        menu.push_back(separator);
        menu.push_back({kCmdSendSms, "发送短信"});
        menu.push_back({kCmdSendMms, "发送手机报"});
    }
    menu.push_back(separator);
    MenuItem import{0, "导入名单(自EXCEL文件)"};
    import.submenu = {{kCmdImport, "原始导入"}, { kCmdImportFiltered, "过滤异常重复号码导入" }};
    menu.push_back(import);
    if (rows) {
        menu.push_back({kCmdExport, "导出名单(到EXCEL文件)"});
        menu.push_back(separator);
        menu.push_back({kCmdFind, "查找名单"});
        menu.push_back({kCmdScan, "扫描异常名单"});
        menu.push_back({kCmdNumberReport, "号码体检"});
    }
    return menu;
}

void AddressBookPage::ShowCardMenu(int row) {
    // A negative row or a row past the end means the click hit empty space. A chosen id of 0 runs
    // nothing.
    const bool hitRow = row >= 0 && static_cast<std::size_t>(row) < m_list.RowCount();
    if (const int chosen = m_dlg.GetUi().PopupMenu(CardMenu(hitRow)); chosen != 0)
        OnMenuCommand(chosen);
}

// A placeholder row is appended first and the form gets its index, which is the last row. The
// placeholder is dropped when the dialog is cancelled or AddCard refuses the input.
void AddressBookPage::NewCard() {
    if (!m_book->CurrentGroup()) return;
    m_list.AppendPlaceholder(book_texts::kNewCardName);
    NameCardForm form = card_form::ForNewCard();
    form.listId = ctl::kContactList;
    form.row = static_cast<int>(m_list.RowCount() - 1);
    const bool ok = m_dlg.GetUi().EditNameCardDialog(form) &&
                    m_book->Cards().AddCard(card_form::ToInput(form), m_book->RegionLookup());
    if (!ok) {
        m_list.DropLast();
        return;
    }
    m_list.Refresh(m_book->Cards());
}

void AddressBookPage::EditCard() {
    const std::vector<std::size_t> rows = m_list.SelectedRows();
    // Editing needs exactly one selected row that is still inside the card list.
    if (rows.size() != 1 || rows.front() >= m_book->Cards().Size()) return;
    const std::size_t row = rows.front();
    NameCardForm form = card_form::FromCard(m_book->Cards().Row(row).card);
    form.listId = ctl::kContactList;
    form.row = static_cast<int>(row);
    if (!m_dlg.GetUi().EditNameCardDialog(form)) return;
    // The list is refreshed only when EditCard reports a change.
    if (m_book->Cards().EditCard(row, card_form::ToInput(form), Today(), m_book->RegionLookup()))
        m_list.Refresh(m_book->Cards());
}

void AddressBookPage::DeleteCards() {
    const std::vector<std::size_t> rows = m_list.SelectedRows();
    if (rows.empty()) return;
    if (m_dlg.GetUi().MessageBox(book_texts::kDeleteCardsQuestion, MsgButtons::YesNo,
                                 MsgIcon::Question) != kIdYes)
        return;
    // RemoveRows returns the row to select next. The list is refilled because every later row has
    // shifted.
    const std::optional<std::size_t> next = m_book->Cards().RemoveRows(rows);
    m_list.Refill(m_book->Cards());
    if (next) m_list.SelectOnly(*next);
}

void AddressBookPage::MoveCards(std::size_t target) {
    const std::vector<std::size_t> rows = m_list.SelectedRows();
    // The book checks these conditions again, but checking them here avoids asking a pointless
    // question.
    if (rows.empty() || target >= m_book->Groups().Count() || m_book->CurrentGroup() == target)
        return;
    if (m_dlg.GetUi().MessageBox(book_texts::kMoveCardsQuestion, MsgButtons::YesNo,
                                 MsgIcon::Question) != kIdYes)
        return;
    // The first selected row is kept for reselection and clamped to the new end. Example: with
    // first 7 and 5 rows left, row 4 is selected.
    const std::size_t first = rows.front();
    switch (m_book->MoveCards(rows, target)) {
        case AddressBook::MoveResult::TargetFailed:
            // Nothing changed, so the list is left as it is.
            Say(book_texts::kMoveFailed);
            return;
        case AddressBook::MoveResult::SaveFailed:
            // The rows have already left the working copy, so the list is still refilled.
            Say(book_texts::kSaveFailed);
            break;
        case AddressBook::MoveResult::Done:
            break;
    }
    m_list.Refill(m_book->Cards());
    if (m_list.RowCount() > 0) m_list.SelectOnly(std::min(first, m_list.RowCount() - 1));
    RebuildSendTrees();
}

void AddressBookPage::SetSubscription(bool sms, bool yes) {
    const std::vector<std::size_t> rows = m_list.SelectedRows();
    if (rows.empty()) return;
    m_book->Cards().SetSubscription(rows, sms, yes);
    m_list.Refresh(m_book->Cards());
}

void AddressBookPage::SendToSelected(MessageKind kind) {
    // The number added to the list is shown in the movie variable for that kind before its send
    // page opens.
    RecipientList* list = kind == MessageKind::Sms ? m_smsRecipients : m_mmsRecipients;
    if (!list) return;
    const std::size_t count = m_book->SendToSelected(m_list.SelectedRows(), kind, *list);
    m_dlg.Movie().SetVariable(
        kind == MessageKind::Sms ? "m_SelectedManNumber_SMS" : "m_SelectedManNumber",
        "(" + std::to_string(count) + ")");
    m_dlg.OpenSendPage(kind == MessageKind::Sms ? kPageSms : kPageMms);
}

void AddressBookPage::Find() {
    const auto text = m_dlg.GetUi().PromptString(CTarvexDlg::kTitle, book_texts::kFindPrompt, "",
                                                 kCardFieldEditBytes[0]);
    if (!text) return;
    const std::optional<std::size_t> row = m_book->Cards().FindByName(*text);
    if (!row) {
        Say(book_texts::kNotFound);
        return;
    }
    m_list.SelectOnly(*row);
    m_list.ScrollTo(*row);
}

void AddressBookPage::Scan() {
    // The busy notice covers the scan and the refresh, and it is hidden before the counts are
    // shown.
    m_dlg.GetUi().ShowBusy(NumberScan::BusyText());
    const NumberScan::Counts counts = m_book->Cards().Scan();
    m_list.Refresh(m_book->Cards());
    m_dlg.GetUi().HideBusy();
    Say(NumberScan::Message(counts));
}

void AddressBookPage::ReportOnGroup() {
    std::vector<std::string> numbers;
    numbers.reserve(m_book->Cards().Size());
    // Mobiles are collected in list order, one per row.
    for (const CardRow& row : m_book->Cards().Rows()) numbers.push_back(row.card.Mobile());
    ShowNumberReport(numbers);
}

void AddressBookPage::ShowNumberReport(const std::vector<std::string>& numbers) {
    if (!m_book) return;
    m_dlg.GetUi().ShowBusy(kReportBusyText);
    // The whole segment table at once: one query per number would be slow for a long list.
    SegmentTable table;
    RegionOfNumberFn region;
    // If mobile.db cannot be loaded, region stays an empty function and Build receives it that
    // way. The lambda captures table by reference, which works because table outlives the Build
    // call within this method.
    if (table.Load(m_dlg.ProgramFolder() / "DBMMSFile" / "mobile.db"))
        region = [&table](std::string_view number, std::string& out) {
            return table.RegionOfNumber(number, out);
        };
    NumberReport report = NumberReport::Build(numbers, &m_book->GetBlacklist(), region);
    // Numbers in the unsubscribe log of the program folder are counted into the report after it is
    // built.
    report.CountUnsubscribed(
        UnsubscribeLog(files::FsPath(m_dlg.ProgramFolder().string())).Numbers());
    m_dlg.GetUi().HideBusy();
    m_dlg.GetUi().NumberReportDialog(NumberReportView::MakeForm(report));
}

void AddressBookPage::BlacklistChanged() {
    if (!m_book) return;
    // The group list is read again, and the current group is reloaded from disk only when it is
    // the blacklist and has no unsaved edits. Otherwise the next save merges the cards added on
    // disk.
    m_book->ReloadGroupList();
    if (m_book->CurrentGroupName() == Blacklist::GroupName() && !m_book->Cards().Modified()) {
        m_book->LoadGroupCards();
        ShowCards();
    }
    FillGroupTree();
    RebuildSendTrees();
}

void AddressBookPage::Import(bool filtered) {
    // Import needs a current group, since the cards go into its working copy.
    if (!m_book->CurrentGroup()) return;
    FileDialogSpec spec;
    spec.filter = book_texts::kExcelFilter;
    const auto file = m_dlg.GetUi().OpenFileDialog(spec);
    if (!file) return;
    const ContactImport::Result result = ContactImport::ImportFile(
        files::FsPath(*file), filtered, m_book->Cards(), m_book->RegionLookup());
    // After a read failure the list is not refreshed, and only that message is shown.
    if (result.outcome == ContactImport::Outcome::ReadFailed) {
        Say(ContactImport::ReadFailedMessage());
        return;
    }
    m_list.Refresh(m_book->Cards());
    if (result.added > 0) Say(ContactImport::AddedMessage(result.added));
}

void AddressBookPage::Export() {
    FileDialogSpec spec;
    spec.filter = book_texts::kExcelFilter;
    // The proposed name is built from the program folder and the current group's name; with no
    // group current, that name is empty.
    spec.initialPath =
        ContactExport::ProposedName(m_dlg.ProgramFolder().string(), m_book->CurrentGroupName());
    const auto file = m_dlg.GetUi().SaveFileDialog(spec);
    if (!file) return;
    const ContactExport::Result result =
        ContactExport::Export(m_book->Cards(), files::FsPath(*file));
    Say(result.ok ? ContactExport::DoneMessage() : ContactExport::FailedMessage());
}

void AddressBookPage::Sort(int column) {
    // A negative index, or one past CardList::kColumns, is ignored.
    if (column < 0 || static_cast<std::size_t>(column) >= CardList::kColumns) return;
    // Clicking the same column again flips the direction, and a new column starts ascending.
    // Example: clicks on 2, 2, 2, 3 give ascending, descending, ascending, ascending.
    m_sortDescending = column == m_sortColumn && !m_sortDescending;
    m_sortColumn = column;
    m_book->Cards().SortByColumn(static_cast<std::size_t>(column), m_sortDescending);
    m_list.Refill(m_book->Cards());
}

// ---- the whole book ----

bool AddressBookPage::Save() {
    // Returning true lets a close or group switch go on.
    if (!m_book->CurrentGroup()) return true;  // no group, nothing to store
    if (!m_book->SaveGroupCards()) {
        // Still marked changed: the close routine asks again.
        m_dlg.GetUi().MessageBox(book_texts::kSaveFailed, MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // Cards the file gained meanwhile were kept: they join the list.
    if (m_list.RowCount() != m_book->Cards().Size()) m_list.Refill(m_book->Cards());
    // The group's file changed, so the send pages are rebuilt from the files.
    RebuildSendTrees();
    return true;
}

void AddressBookPage::Backup() {
    FileDialogSpec spec;
    spec.filter = book_texts::kBackupFilter;
    const auto file = m_dlg.GetUi().SaveFileDialog(spec);
    if (!file) return;
    // Only failure is reported; a successful backup shows no message.
    if (m_book->Backup(files::FsPath(*file)).problem != CmpBackup::Problem::None)
        Say(book_texts::kBackupFailed);
}

void AddressBookPage::Restore() {
    if (m_dlg.GetUi().MessageBox(book_texts::kRestoreQuestion, MsgButtons::YesNo,
                                 MsgIcon::Question) != kIdYes)
        return;
    FileDialogSpec spec;
    spec.filter = book_texts::kBackupFilter;
    const auto file = m_dlg.GetUi().OpenFileDialog(spec);
    if (!file) return;
    const CmpBackup::Problem problem = m_book->Restore(files::FsPath(*file)).problem;
    // Another file's magic is ignored without a word, as it always was.
    if (problem == CmpBackup::Problem::BadMagic) return;
    if (problem != CmpBackup::Problem::None) {
        Say(book_texts::kRestoreFailed);
        return;
    }
    // The restore replaced every group file and reloaded the table, so every view is refilled.
    FillGroupTree();
    ShowCards();
    RebuildSendTrees();
}

void AddressBookPage::RebuildSendTrees() {
    SendTreesView::Rebuild(*m_book, m_dlg.Controls(), m_dlg.Movie());
}

// ---- input ----

void AddressBookPage::OnCommand(std::string_view command, std::string_view) {
    if (!m_book) return;
    if (command == "IDF_ADDGROUP") {
        AddGroup();
    } else if (command == "IDF_REMOVEGROUP") {
        RemoveGroups();
    } else if (command == "IDF_RENAMEGROUP") {
        const std::optional<std::size_t> index = m_book->CurrentGroup();
        // Unsaved changes are settled before the prompt, because a Done rename selects the group
        // again and reloads it from its file.
        if (!index || !SettleModifiedGroup()) return;
        const auto name = m_dlg.GetUi().PromptString(kRenameGroupTitle, kGroupNameLabel,
                                                     m_book->Groups().Name(*index),
                                                     LibraryGroups::kTypedNameBytes);
        if (name) RenameGroup(index, *name);
    } else if (command == "IDF_SAVEPHRASE") {
        Save();
    } else if (command == "IDF_EXPORTPHRASE") {
        Backup();
    } else if (command == "IDF_IMPORTPHRASE") {
        Restore();
    }
}

void AddressBookPage::OnMenuCommand(int id) {
    if (!m_book) return;
    // The move ids form a range and cannot be switch cases, so they are checked before the switch.
    if (id >= kCmdMoveFirst && id <= kCmdMoveLast) {
        MoveCards(static_cast<std::size_t>(id - kCmdMoveFirst));
        return;
    }
    switch (id) {
        case kCmdSelectAll:
            m_list.SelectAll();
            break;
        case kCmdNewCard:
            NewCard();
            break;
        case kCmdEditCard:
            EditCard();
            break;
        case kCmdDeleteCards:
            DeleteCards();
            break;
        case kCmdSmsYes:
            SetSubscription(true, true);
            break;
        case kCmdSmsNo:
            SetSubscription(true, false);
            break;
        case kCmdMmsYes:
            SetSubscription(false, true);
            break;
        case kCmdMmsNo:
            SetSubscription(false, false);
            break;
        case kCmdSendSms:
            SendToSelected(MessageKind::Sms);
            break;
        case kCmdSendMms:
            SendToSelected(MessageKind::Mms);
            break;
        case kCmdImport:
            Import(false);
            break;
        case kCmdImportFiltered:
            Import(true);
            break;
        case kCmdExport:
            Export();
            break;
        case kCmdFind:
            Find();
            break;
        case kCmdScan:
            Scan();
            break;
        case kCmdNumberReport:
            ReportOnGroup();
            break;
        default:
            break;
    }
}

void AddressBookPage::OnControlEvent(const ControlEvent& event) {
    if (!m_book) return;
    using T = ControlEvent::Type;
    if (event.id == ctl::kGroupTree) {
        // When a label edit starts, unsaved changes are settled first, because the finished edit
        // renames the group and reloads its cards.
        if (event.type == T::TreeNotify && event.tree.code == TreeNotifyCode::SelChanged)
            OnGroupSelected(event.tree.item);
        else if (event.type == T::TreeLabelEditing)
            SettleModifiedGroup();
        else if (event.type == T::TreeLabelEdited)
            RenameGroup(GroupOfItem(event.tree.item), event.text);
    } else if (event.id == ctl::kContactList) {
        // For the list, event.index is a row for a context menu or double click, and a column for
        // a header click.
        if (event.type == T::ContextMenu)
            ShowCardMenu(event.index);
        else if (event.type == T::DoubleClick && event.index >= 0)
            EditCard();
        else if (event.type == T::Clicked)
            Sort(event.index);  // a column header
    }
}

// Closing is allowed only when the current group's unsaved changes have been saved or discarded.
bool AddressBookPage::OnQueryClose() { return SettleModifiedGroup(); }

}  // namespace mervane
