/*
 * Drives the send and received record lists of the dialog. Entering the status or receive page
 * reloads that list from its folders. Header clicks sort through RecordSort, and selection or
 * double clicks fill the detail window. Context menus send their commands back through the
 * dialog's OnMenuCommand. A row's file-name cell is how deletion and the send detail find its
 * file, and a send row's kind cell picks the SMS or MMS folder. Loading resets that list's sort
 * state, because the rows arrive in folder order.
 */
#include "records/records_page.h"

#include <algorithm>

#include "common/file_names.h"
#include "common/files.h"
#include "records/record_export.h"
#include "records/record_reader.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// The lists' sunken border takes two pixels on each side of the client area.
constexpr int kListBorder = 2;

constexpr int kCmdSelectAllSend = 2117;
constexpr int kCmdSelectAllRecv = 2118;
constexpr int kCmdViewMessage = 2103;
constexpr int kCmdSmsReply = 2104;
constexpr int kCmdMmsReply = 2105;
constexpr int kCmdExportSendSelected = 2108;
constexpr int kCmdExportSendAll = 2109;
constexpr int kCmdExportRecvSelected = 2114;
constexpr int kCmdExportRecvAll = 2115;

// Example: a list 1004 pixels wide has a client width of 1000, so Columns works with a = 100.
int ClientWidth(const ControlState& list) { return list.rect.width - 2 * kListBorder; }

// Returns -1 when no row is selected. The Show methods return early on that value.
int FirstSelected(const ListModel& list) {
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        if (list.rows[i].selected) return static_cast<int>(i);
    return -1;
}

// The record file's lines after its header line, each with CR LF.
std::string DetailOfFile(const std::filesystem::path& file) {
    // An unreadable file gives an empty detail text.
    const std::optional<std::string> bytes = files::ReadFile(file);
    if (!bytes) return {};
    const std::vector<std::string_view> lines = RecordReader::Lines(*bytes);
    std::string text;
    // Starting at index 1 drops the header line. Every kept line, including the last, ends with CR
    // LF.
    for (std::size_t i = 1; i < lines.size(); ++i) text.append(lines[i]).append("\r\n");
    return text;
}

}  // namespace

void RecordsPage::OnStartLibraries() {
    ControlSet& controls = m_dlg.Controls();
    controls.SetCheck(ctl::kShowSmsRecords, m_showSms ? 1 : 0);
    controls.SetCheck(ctl::kShowMmsRecords, m_showMms ? 1 : 0);
    // Widths come from each list's size at the time of this call.
    controls.List(ctl::kSendRecordList).columns =
        RecordTable::Columns(RecordList::Send, ClientWidth(controls.Get(ctl::kSendRecordList)));
    controls.List(ctl::kRecvList).columns =
        RecordTable::Columns(RecordList::Received, ClientWidth(controls.Get(ctl::kRecvList)));
}

void RecordsPage::OnPageEntered(int page) {
    if (page == kPageStatus)
        LoadSendRecords();
    else if (page == kPageRecv)
        LoadReceivedRecords();
}

// Row numbers run on across both folders. With 3 SMS and 2 MMS records shown, the SMS rows are 1
// to 3 and the MMS rows 4 to 5.
void RecordsPage::LoadSendRecords() {
    const std::filesystem::path& program = m_dlg.ProgramFolder();
    ListModel& list = m_dlg.Controls().List(ctl::kSendRecordList);
    list.rows.clear();
    // Each folder keeps its own newest records, so MMS records are not crowded out by SMS.
    for (const auto& [kind, shown] :
         {std::pair{RecordKind::Sms, m_showSms}, std::pair{RecordKind::Mms, m_showMms}}) {
        if (!shown) continue;
        for (const RecordEntry& entry : RecordFolder(program, kind).Newest(kListLimit))
            list.rows.push_back(
                RecordTable::SendRow(entry, kind, static_cast<int>(list.rows.size()) + 1));
    }
    // The rows come older first, as a list sorted ascending by the send time.
    m_sendSort = RecordSort::Initial(RecordList::Send);
}

void RecordsPage::LoadReceivedRecords() {
    ListModel& list = m_dlg.Controls().List(ctl::kRecvList);
    list.rows.clear();
    for (const RecordEntry& entry :
         RecordFolder(m_dlg.ProgramFolder(), RecordKind::Received).Newest(kListLimit))
        list.rows.push_back(
            RecordTable::ReceivedRow(entry, static_cast<int>(list.rows.size()) + 1));
    m_recvSort = RecordSort::Initial(RecordList::Received);
}

void RecordsPage::AddReceivedRow(const RecordEntry& entry) {
    ListModel& list = m_dlg.Controls().List(ctl::kRecvList);
    // The new row gets the next number and an item data equal to its index. It is not sorted in,
    // so it lands at the end whatever the current sort.
    list.rows.push_back(RecordTable::ReceivedRow(entry, static_cast<int>(list.rows.size()) + 1));
}

void RecordsPage::OnControlEvent(const ControlEvent& e) {
    using T = ControlEvent::Type;
    // The event id names the list. For a click e.index is a column; for a double click or context
    // menu it is a row.
    const bool send = e.id == ctl::kSendRecordList;
    const bool recv = e.id == ctl::kRecvList;
    switch (e.type) {
        case T::Clicked:
            if (e.id == ctl::kShowSmsRecords)
                ToggleFilter(e.id, m_showSms);
            else if (e.id == ctl::kShowMmsRecords)
                ToggleFilter(e.id, m_showMms);
            else if (e.id == ctl::kSendRecordDelete)
                DeleteSendRecords();
            else if (e.id == ctl::kRecvDelete)
                DeleteReceivedRecords();
            else if (send && e.index >= 0)
                SortRecords(RecordList::Send, e.index);
            else if (recv && e.index >= 0)
                SortRecords(RecordList::Received, e.index);
            break;
        case T::ListSelChanged:
            if (send) {
                // The send list updates the detail only when the window is already open. The
                // received list always writes the detail and clears the status variable.
                if (m_dlg.Controls().Visible(ctl::kBrowseMsgWindow))
                    ShowSendRecord(FirstSelected(m_dlg.Controls().Get(e.id).list));
            } else if (recv) {
                ShowReceivedRecord(FirstSelected(m_dlg.Controls().Get(e.id).list));
                m_dlg.Movie().SetVariable("StatusInfo2", "");
            }
            break;
        case T::DoubleClick:
            if (send && e.index >= 0) {
                // The window is shown first because ShowSendRecord does nothing while it is
                // hidden. ShowReceivedRecord has no such check, so its order does not matter.
                m_dlg.Controls().Show(ctl::kBrowseMsgWindow, true);
                ShowSendRecord(e.index);
            } else if (recv && e.index >= 0) {
                ShowReceivedRecord(e.index);
                m_dlg.Controls().Show(ctl::kBrowseMsgWindow, true);
            }
            break;
        case T::ContextMenu:
            // A context click that is not on a row shows no menu.
            if (e.index < 0) break;
            if (send)
                SendListMenu();
            else if (recv)
                ReceivedListMenu();
            break;
        default:
            break;
    }
}

void RecordsPage::OnMenuCommand(int id) {
    switch (id) {
        case kCmdSelectAllSend:
            SelectAll(ctl::kSendRecordList);
            break;
        case kCmdSelectAllRecv:
            SelectAll(ctl::kRecvList);
            break;
        case ctl::kSendRecordDelete:
            DeleteSendRecords();
            break;
        case ctl::kRecvDelete:
            DeleteReceivedRecords();
            break;
        case kCmdViewMessage: {
            // Only the first selected row is shown.
            const int row = FirstSelected(m_dlg.Controls().Get(ctl::kRecvList).list);
            if (row < 0) break;
            ShowReceivedRecord(row);
            m_dlg.Controls().Show(ctl::kBrowseMsgWindow, true);
            break;
        }
        case kCmdExportSendSelected:
            ExportRecords(RecordList::Send, true);
            break;
        case kCmdExportSendAll:
            ExportRecords(RecordList::Send, false);
            break;
        case kCmdExportRecvSelected:
            ExportRecords(RecordList::Received, true);
            break;
        case kCmdExportRecvAll:
            ExportRecords(RecordList::Received, false);
            break;
        default:
            break;
    }
}

void RecordsPage::ToggleFilter(int checkId, bool& flag) {
    flag = !flag;
    m_dlg.Controls().SetCheck(checkId, flag ? 1 : 0);
    // Only the send list is filtered. Reloading it also resets its sort state.
    LoadSendRecords();
}

void RecordsPage::SortRecords(RecordList list, int column) {
    const int id = list == RecordList::Send ? ctl::kSendRecordList : ctl::kRecvList;
    RecordSort::State& state = list == RecordList::Send ? m_sendSort : m_recvSort;
    ListModel& model = m_dlg.Controls().List(id);
    // A column past the last one is ignored, and the sort state stays as it was.
    if (column >= static_cast<int>(model.columns.size())) return;
    state.Click(column);
    RecordSort::Sort(model, list, state);
}

void RecordsPage::SelectAll(int listId) {
    for (ListRow& row : m_dlg.Controls().List(listId).rows) row.selected = true;
}

void RecordsPage::SendListMenu() {
    const ListModel& list = m_dlg.Controls().Get(ctl::kSendRecordList).list;
    // The send list shows no menu without a selection. The received list shows its menu even with
    // none.
    if (FirstSelected(list) < 0) return;
    std::vector<MenuItem> menu;
    if (!list.rows.empty()) menu.push_back({kCmdSelectAllSend, "选择全部信息"});
    menu.push_back({0, "", true});
    menu.push_back({ctl::kSendRecordDelete, "删除"});
    menu.push_back({kCmdExportSendSelected, "导出选定消息"});
    menu.push_back({kCmdExportSendAll, "导出全部消息"});
    // A dismissed menu returns 0. A choice goes through the dialog's OnMenuCommand, not straight
    // to this page's.
    if (const int chosen = m_dlg.GetUi().PopupMenu(menu); chosen != 0) m_dlg.OnMenuCommand(chosen);
}

void RecordsPage::ReceivedListMenu() {
    const ListModel& list = m_dlg.Controls().Get(ctl::kRecvList).list;
    std::vector<MenuItem> menu;
    if (!list.rows.empty()) menu.push_back({kCmdSelectAllRecv, "选择全部信息"});
    menu.push_back({0, "", true});
    menu.push_back({kCmdViewMessage, "查看信息"});
    menu.push_back({kCmdSmsReply, "短信回复"});
    menu.push_back({kCmdMmsReply, "手机报回复"});
    menu.push_back({ctl::kRecvDelete, "删除信息"});
    menu.push_back({kCmdExportRecvSelected, "导出选定消息"});
    menu.push_back({kCmdExportRecvAll, "导出全部消息"});
    // The reply commands belong to the recipient lists: the main window routes them there.
    if (const int chosen = m_dlg.GetUi().PopupMenu(menu); chosen != 0) m_dlg.OnMenuCommand(chosen);
}

bool RecordsPage::AskDelete(const char* question) {
    return m_dlg.GetUi().MessageBox(question, MsgButtons::YesNo, MsgIcon::Question) == kIdYes;
}

void RecordsPage::DeleteSendRecords() {
    // With nothing selected, no question is asked.
    if (m_dlg.Controls().Get(ctl::kSendRecordList).list.SelectedRows().empty()) return;
    if (!AskDelete("您确定要删除选定的信息吗?")) return;
    ListModel& list = m_dlg.Controls().List(ctl::kSendRecordList);
    const std::filesystem::path& program = m_dlg.ProgramFolder();
    // A record whose file stays (it could not be deleted) keeps its row, so the list never
    // claims a deletion that did not happen.
    std::erase_if(list.rows, [&](const ListRow& row) {
        // A row too short to hold a file name is kept.
        if (!row.selected || row.cells.size() <= RecordTable::kSendFile) return false;
        // The folder is chosen from the row's kind cell. The row goes only if Remove reports
        // success.
        return RecordFolder(program, RecordTable::KindOfSendRow(row))
            .Remove(row.cells[RecordTable::kSendFile]);
    });
    // Renumber shows the remaining rows as 1 to n again and resets their item data to their
    // indices.
    RecordSort::Renumber(list);
}

void RecordsPage::DeleteReceivedRecords() {
    if (m_dlg.Controls().Get(ctl::kRecvList).list.SelectedRows().empty()) return;
    if (!AskDelete("确定要删除选定的信息吗?")) return;
    ListModel& list = m_dlg.Controls().List(ctl::kRecvList);
    const RecordFolder folder(m_dlg.ProgramFolder(), RecordKind::Received);
    std::erase_if(list.rows, [&](const ListRow& row) {
        // Same rule as for the send list, but there is only one received folder.
        return row.selected && row.cells.size() > RecordTable::kRecvFile &&
               folder.Remove(row.cells[RecordTable::kRecvFile]);
    });
    // The remaining rows keep the numbers they show.
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        list.rows[i].data = static_cast<std::int64_t>(i);
}

void RecordsPage::ShowSendRecord(int row) {
    const ListModel& list = m_dlg.Controls().Get(ctl::kSendRecordList).list;
    if (row < 0 || row >= static_cast<int>(list.rows.size())) return;
    // While the detail window is hidden nothing is read.
    if (!m_dlg.Controls().Visible(ctl::kBrowseMsgWindow)) return;
    const ListRow& r = list.rows[row];
    // A row without a file cell leaves the previous detail in place.
    if (r.cells.size() <= RecordTable::kSendFile) return;
    const RecordFolder folder(m_dlg.ProgramFolder(), RecordTable::KindOfSendRow(r));
    // The detail is read fresh from the file, so it shows the full names and numbers even when the
    // row's cells were cut.
    SetDetailText(DetailOfFile(folder.FileOf(r.cells[RecordTable::kSendFile])));
}

void RecordsPage::ShowReceivedRecord(int row) {
    const ListModel& list = m_dlg.Controls().Get(ctl::kRecvList).list;
    if (row < 0 || row >= static_cast<int>(list.rows.size())) return;
    const ListRow& r = list.rows[row];
    // kRecvText is the highest column read here. The detail is built from the row's cells, with no
    // file read.
    if (r.cells.size() <= RecordTable::kRecvText) return;
    // A kind cell equal to the MMS word switches the title of the last section.
    const bool mms = r.cells[RecordTable::kRecvKind] == records::KindWord(RecordKind::Mms);
    SetDetailText("【发送人】\r\n" + r.cells[RecordTable::kRecvName] + "\r\n【发送手机】\r\n" +
                  r.cells[RecordTable::kRecvSender] +
                  (mms ? "\r\n【彩信标题】\r\n" : "\r\n【短信内容】\r\n") +
                  r.cells[RecordTable::kRecvText]);
}

// The detail window shows its text as soon as it has it (message 1230 with 0): the clear
// button is hidden for record views.
void RecordsPage::SetDetailText(std::string text) {
    ControlSet& controls = m_dlg.Controls();
    controls.SetText(ctl::kBrowseMsgWindow, std::move(text));
    controls.SetCheck(ctl::kBrowseMsgWindow, 0);
}

void RecordsPage::ExportRecords(RecordList list, bool selectedOnly) {
    const int id = list == RecordList::Send ? ctl::kSendRecordList : ctl::kRecvList;
    const ListModel& model = m_dlg.Controls().Get(id).list;
    std::vector<ListRow> rows;
    for (const ListRow& row : model.rows)
        if (!selectedOnly || row.selected) rows.push_back(row);
    // Exporting the selection with none selected stops before the save dialog. Exporting all still
    // goes ahead on an empty list.
    if (selectedOnly && rows.empty()) return;

    // The sheet is built before the save dialog, so cancelling throws it away. Only the send sheet
    // gets the program folder.
    const Sheet sheet = list == RecordList::Send
                            ? RecordExport::SendSheet(rows, m_dlg.ProgramFolder())
                            : RecordExport::ReceivedSheet(rows);
    const std::optional<std::string> file =
        m_dlg.GetUi().SaveFileDialog({"", RecordExport::kFilter, ""});
    if (!file) return;
    // The chosen name is converted with FsPath. Only the ok flag decides which message is shown.
    const bool ok = RecordExport::Write(files::FsPath(*file), sheet).ok;
    m_dlg.GetUi().MessageBox(ok ? RecordExport::kDoneMessage : RecordExport::kFailedMessage,
                             MsgButtons::Ok, MsgIcon::None);
}

}  // namespace mervane
