/*
 * Runs the SMS page's controls. It keeps the controls of the chosen type shown, holds regular text
 * to its length limit, and compiles a spreadsheet with a template into a list of rows or one text.
 * It also handles the compiled list's find, delete and send-selected menu. Edits to the text, the
 * type, the compile or the timing clear the matching flags in the shared SendGuards. The numeric
 * settings live in members and are written back to their edits when focus leaves.
 */
#include "messaging/sms_compose_page.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "common/file_names.h"
#include "common/gbk.h"
#include "messaging/compose_texts.h"
#include "messaging/personal_compiler.h"
#include "messaging/personal_template.h"
#include "messaging/send_guards.h"
#include "messaging/sms_text.h"
#include "sheets/sheet_reader.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// Ids of the compiled list's context menu. 2113 is passed on through m_sendSelectedRows.
constexpr int kCmdFindNumber = 2110;
constexpr int kCmdFindText = 2111;
constexpr int kCmdDeleteRows = 2112;
constexpr int kCmdSendRows = 2113;

constexpr const char* kNotFound = "未找到该用户！";

// The settings edits and their ranges.
struct NumberEdit {
    int id;
    int min, max;
};
// TakeNumber dereferences its find_if result here without an end check, so every id it maps to a
// member must have an entry.
constexpr NumberEdit kNumberEdits[] = {
    {ctl::kPhoneColumn, 0, 99},
    {ctl::kStartRow, 0, 99999},
    {ctl::kEndRow, 0, 99999},
    {ctl::kPersonalFrame, 1, 12},
};

// Accepts only 1 to 5 decimal digits after trimming, with no sign. For example, " 12 " with range
// 0-99 gives 12, while "123" and "-1" give nullopt.
std::optional<int> ReadNumber(std::string_view text, int min, int max) {
    text = gbk::Trim(text);
    if (text.empty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

}  // namespace

void SmsComposePage::OnStartLibraries() {
    ControlSet& controls = m_dlg.Controls();
    controls.SetText(ctl::kPhoneColumn, std::to_string(m_phoneColumn));
    controls.SetText(ctl::kStartRow, std::to_string(m_startRow));
    controls.SetText(ctl::kEndRow, std::to_string(m_endRow));
    controls.SetText(ctl::kPersonalFrame, std::to_string(m_personalFrame));
    ListModel& list = controls.List(ctl::kCompiledList);
    // The columns are set only while the list has none.
    if (list.columns.empty()) list.columns = {{"序号", 40}, {"号码", 96}, {"内容", 234}};
}

void SmsComposePage::InsertPhrase(const std::string& phrase) {
    const int type = m_dlg.SmsType();
    // Type 0 inserts into the regular text editor; every other type inserts into the template
    // editor.
    const int editorId = type == 0 ? ctl::kSmsTextEditor : ctl::kSmsTemplateEditor;
    ShowTypeControls();
    ControlState& editor = m_dlg.Controls().Edit(editorId);
    const std::size_t size = editor.text.size();
    // The selection is clamped so that from ≤ to ≤ size and replace stays inside the text. For
    // example, 4 bytes of text with a selection of 6..2 give from 4 and to 4, an insert at the
    // end.
    const std::size_t from = std::min<std::size_t>(std::max(editor.selStart, 0), size);
    const std::size_t to = std::clamp<std::size_t>(std::max(editor.selEnd, 0), from, size);
    editor.text.replace(from, to - from, phrase);
    // The caret lands just after the inserted phrase.
    editor.selStart = editor.selEnd = static_cast<int>(from + phrase.size());
    m_dlg.GetUi().FocusControl(editorId);
    // The message changed, so the matching guard is cleared and the counter or template hint is
    // refreshed.
    if (type == 0) {
        m_guards.sms = false;
        CountRegularText();
    } else {
        ClearPersonalGuard();
        TemplateChanged();
    }
}

void SmsComposePage::OnPageEntered(int page) {
    if (page == kPageSms) ShowTypeControls();
}

void SmsComposePage::ShowTypeControls() {
    if (m_dlg.CurrentPage() != kPageSms) return;
    ControlSet& controls = m_dlg.Controls();
    const int type = m_dlg.SmsType();
    // Types 1 and 3 are the personalised ones; only type 3 also shows the frame edit.
    const bool personal = type == 1 || type == 3;
    controls.Show(ctl::kSmsTextEditor, !personal);
    for (int id : {ctl::kSmsTemplateEditor, ctl::kPhoneColumn, ctl::kStartRow, ctl::kEndRow,
                   ctl::kPersonalSheet, ctl::kPersonalFile})
        controls.Show(id, personal);
    // Phone column 0 shows the compiled result as one text; any other column shows it as a list of
    // rows.
    controls.Show(ctl::kCompiledText, personal && m_phoneColumn == 0);
    controls.Show(ctl::kCompiledList, personal && m_phoneColumn != 0);
    controls.Show(ctl::kPersonalFrame, type == 3);
}

void SmsComposePage::OnCommand(std::string_view command, std::string_view) {
    if (command == "IDF_SMSSELECTEXCELFILE")
        ChooseFile();
    else if (command == "IDF_SMSBROWSEEXCELFILE")
        CompilePersonalSMS();
}

void SmsComposePage::OnMenuCommand(int id) {
    switch (id) {
        case kCmdFindNumber:
            FindRow(1, "请输入电话号码", true);
            break;
        case kCmdFindText:
            FindRow(2, "请输入字段名称", false);
            break;
        case kCmdDeleteRows:
            DeleteSelectedRows();
            break;
        case kCmdSendRows:
            if (m_sendSelectedRows) m_sendSelectedRows();
            break;
        default:
            break;
    }
}

void SmsComposePage::OnControlEvent(const ControlEvent& event) {
    using T = ControlEvent::Type;
    switch (event.type) {
        case T::TextChanged:
            if (event.id == ctl::kSmsTextEditor)
                CountRegularText();
            else if (event.id == ctl::kCompiledText)
                CountCompiledText();
            else if (event.id == ctl::kSmsTemplateEditor)
                TemplateChanged();
            break;
        case T::ComboSelected:
            if (event.id == ctl::kSmsTypeCombo) ChooseType(event.index);
            break;
        case T::FocusLost:
            TakeNumber(event.id);
            break;
        case T::Clicked:
            if (event.id == ctl::kSmsSendNow)
                SendNow(true);
            else if (event.id == ctl::kSmsSendLater)
                SendNow(false);
            else if (event.id == ctl::kFlashSms) {
                m_flash = !m_flash;
                m_dlg.Controls().SetCheck(ctl::kFlashSms, m_flash ? 1 : 0);
            }
            break;
        case T::ContextMenu:
            if (event.id == ctl::kCompiledList) CompiledListMenu(event.index);
            break;
        default:
            break;
    }
}

void SmsComposePage::ChooseType(int index) {
    // Combo index 2 stands for type 3, so the types are 0, 1 and 3. Indices outside 0-2 are
    // ignored.
    if (index < 0 || index > 2) return;
    const int type = index == 2 ? 3 : index;
    m_dlg.SetSmsType(type);
    m_dlg.Controls().Edit(ctl::kSmsTypeCombo).curSel = index;
    m_dlg.Movie().SetVariable("m_SMSType", std::to_string(type));
    ShowTypeControls();
    if (type == 0)
        CountRegularText();
    else
        TemplateChanged();
}

void SmsComposePage::ShowCount(std::string_view text) {
    const sms_text::Measure measure = sms_text::IsDoubleByteText(text);
    char shown[64];
    // The counter shows the characters used over the limit for that kind of text.
    std::snprintf(shown, sizeof shown, "(%zu/%zu)", measure.characters,
                  sms_text::LimitChars(measure.doubleByte));
    m_dlg.Movie().SetVariable("m_SMSText", shown);
    char status[64];
    std::snprintf(status, sizeof status,
                  measure.doubleByte ? "【中文短信】 共%zu字" : "【英文短信】 共%zu字",
                  measure.characters);
    m_dlg.SetSMSStatus(status);
}

void SmsComposePage::CountRegularText() {
    ControlSet& controls = m_dlg.Controls();
    const std::string text = controls.Text(ctl::kSmsTextEditor);
    const sms_text::Measure measure = sms_text::IsDoubleByteText(text);
    // Over the limit, the editor returns to the last accepted text with the caret at its end. The
    // stored text, the count and the guard stay unchanged.
    if (measure.characters > sms_text::LimitChars(measure.doubleByte)) {
        // Over the limit: the change is taken back, silently.
        controls.SetText(ctl::kSmsTextEditor, m_regularText);
        ControlState& editor = controls.Edit(ctl::kSmsTextEditor);
        editor.selStart = editor.selEnd = static_cast<int>(m_regularText.size());
        return;
    }
    // m_regularText is the last text within the limit, the one the next over-limit edit restores.
    m_regularText = text;
    ShowCount(text);
    m_guards.sms = false;
}

void SmsComposePage::CountCompiledText() {
    ShowCount(m_dlg.Controls().Text(ctl::kCompiledText));
    ClearPersonalGuard();
}

void SmsComposePage::ClearPersonalGuard() {
    // Only types 1 and 3 have a personal guard, so type 0 clears nothing here.
    if (m_dlg.SmsType() == 1)
        m_guards.personalSms = false;
    else if (m_dlg.SmsType() == 3)
        m_guards.personalMms = false;
}

void SmsComposePage::TemplateChanged() {
    // Template length is not counted, so the counter is blanked.
    m_dlg.Movie().SetVariable("m_SMSText", "");
    m_dlg.SetSMSStatus("【个性短信】一对#之间字段为可变参数");
}

void SmsComposePage::TakeNumber(int id) {
    // Each settings edit maps to its member; any other id losing focus is ignored.
    int* member = id == ctl::kPhoneColumn     ? &m_phoneColumn
                  : id == ctl::kStartRow      ? &m_startRow
                  : id == ctl::kEndRow        ? &m_endRow
                  : id == ctl::kPersonalFrame ? &m_personalFrame
                                              : nullptr;
    if (!member) return;
    const NumberEdit& edit = *std::find_if(std::begin(kNumberEdits), std::end(kNumberEdits),
                                           [id](const NumberEdit& e) { return e.id == id; });
    // An unreadable or out-of-range entry leaves the member as it was, and the edit is reset to
    // it. For example, "abc" in the end-row edit shows the old value again.
    if (const auto value = ReadNumber(m_dlg.Controls().Text(id), edit.min, edit.max))
        *member = *value;
    m_dlg.Controls().SetText(id, std::to_string(*member));
    // A new phone column can switch between showing the compiled text and showing the list.
    if (id == ctl::kPhoneColumn) ShowTypeControls();
}

void SmsComposePage::SendNow(bool now) {
    ControlSet& controls = m_dlg.Controls();
    // The two buttons are kept exclusive, and the schedule picker is enabled only for a later
    // send. Both SMS guards are cleared because the timing changed.
    controls.SetCheck(ctl::kSmsSendNow, now ? 1 : 0);
    controls.SetCheck(ctl::kSmsSendLater, now ? 0 : 1);
    controls.Enable(ctl::kSmsSchedulePicker, !now);
    m_scheduled = !now;
    m_guards.sms = false;
    m_guards.personalSms = false;
}

bool SmsComposePage::Scheduled() const {
    // A later send counts only while the send-later button is enabled.
    return m_scheduled && m_dlg.Controls().Get(ctl::kSmsSendLater).enabled;
}

void SmsComposePage::EnableScheduled(bool enabled) {
    m_dlg.Controls().Enable(ctl::kSmsSendLater, enabled);
    // Disabling the button while a later send is set or checked switches back to now, which also
    // clears both SMS guards.
    if (!enabled && (m_scheduled || m_dlg.Controls().Check(ctl::kSmsSendLater))) SendNow(true);
}

void SmsComposePage::ChooseFile() {
    const auto file =
        m_dlg.GetUi().OpenFileDialog({"", "Excel文件(*.xls)|*.xls|所有文件(*.*)|*.*||", ""});
    if (!file) return;
    m_personalFile = *file;
    m_dlg.Controls().SetText(ctl::kPersonalFile, *file);
}

void SmsComposePage::CompilePersonalSMS() {
    // Nothing happens until a file has been chosen.
    if (m_personalFile.empty()) return;
    ControlSet& controls = m_dlg.Controls();
    Ui& ui = m_dlg.GetUi();
    const std::string templateText = controls.Text(ctl::kSmsTemplateEditor);
    // A forbidden word in the template stops the compile, and the hit is selected in the editor.
    if (const auto hit = m_dlg.Forbidden().Find(templateText)) {
        ui.MessageBox(compose_texts::kForbidden, MsgButtons::Ok, MsgIcon::None);
        ControlState& editor = controls.Edit(ctl::kSmsTemplateEditor);
        editor.selStart = static_cast<int>(hit->position);
        editor.selEnd = static_cast<int>(hit->position + hit->length);
        ui.FocusControl(ctl::kSmsTemplateEditor);
        return;
    }
    const PersonalTemplate personal(templateText);
    const bool listMode = m_phoneColumn != 0;
    // The current mode's old result is cleared before reading, so a failed compile leaves it
    // empty.
    if (listMode)
        controls.List(ctl::kCompiledList).rows.clear();
    else
        controls.SetText(ctl::kCompiledText, "");

    SheetReader reader;
    std::optional<Sheet> sheet;
    if (reader.Open(files::FsPath(m_personalFile)))
        sheet = reader.ReadSheet(controls.Text(ctl::kPersonalSheet));
    PersonalCompiler::Result result;
    if (sheet)
        result = PersonalCompiler::Compile(*sheet, personal, {m_phoneColumn, m_startRow, m_endRow});
    // A file that will not open, a sheet that cannot be read and any result other than Done all
    // end in the same failure box.
    if (!sheet || result.kind != PersonalCompiler::Result::Kind::Done) {
        ui.MessageBox(compose_texts::kCompileFailed, MsgButtons::Ok, MsgIcon::None);
        ClearPersonalGuard();
        return;
    }
    if (listMode) {
        std::vector<ListRow>& rows = controls.List(ctl::kCompiledList).rows;
        rows.reserve(result.rows.size());
        // Rows are numbered from 1 in the first column, and each number and text is moved out of
        // the result.
        for (PersonalCompiler::Row& row : result.rows)
            rows.push_back(
                {{std::to_string(rows.size() + 1), std::move(row.number), std::move(row.text)}});
    } else {
        controls.SetText(ctl::kCompiledText, result.text);
        CountCompiledText();
    }
    // A positive cut count is reported in a warning after the result is shown.
    if (result.cut > 0)
        ui.MessageBox(PersonalCompiler::CutReport(result.cut), MsgButtons::Ok, MsgIcon::Warning);
    // The personal guard is cleared after a successful compile too, as well as after a failed one.
    ClearPersonalGuard();
}

void SmsComposePage::CompiledListMenu(int row) {
    // No menu is shown without a row index.
    if (row < 0) return;
    const int chosen = m_dlg.GetUi().PopupMenu({{kCmdFindNumber, "按手机号查找"},
                                                {kCmdFindText, "按字段查找"},
                                                {kCmdDeleteRows, "删除选定信息"},
                                                {kCmdSendRows, "给选定人员发送信息"}});
    // 0 means no item was chosen.
    if (chosen != 0) OnMenuCommand(chosen);
}

void SmsComposePage::FindRow(int column, const char* prompt, bool whole) {
    const auto text = m_dlg.GetUi().PromptString(CTarvexDlg::kTitle, prompt, "", 255);
    if (!text) return;
    const std::vector<ListRow>& rows = m_dlg.Controls().Get(ctl::kCompiledList).list.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row too short for the column is compared as an empty cell.
        const std::string& cell = rows[i].cells.size() > static_cast<std::size_t>(column)
                                      ? rows[i].cells[column]
                                      : std::string();
        // Number search needs the whole cell to match, while field search accepts any substring.
        // Only the first match is selected and scrolled to.
        if (whole ? cell == *text : cell.find(*text) != std::string::npos) {
            SelectOnly(static_cast<int>(i));
            m_dlg.Controls().ScrollListTo(ctl::kCompiledList, static_cast<int>(i));
            return;
        }
    }
    m_dlg.GetUi().MessageBox(kNotFound, MsgButtons::Ok, MsgIcon::None);
}

void SmsComposePage::SelectOnly(int row) {
    ControlSet& controls = m_dlg.Controls();
    const std::vector<int> selected = controls.Get(ctl::kCompiledList).list.SelectedRows();
    // Every other selected row is unselected first, so only the given row stays selected.
    for (int other : selected)
        if (other != row) controls.EditListRow(ctl::kCompiledList, other).selected = false;
    controls.EditListRow(ctl::kCompiledList, row).selected = true;
}

void SmsComposePage::DeleteSelectedRows() {
    ControlSet& controls = m_dlg.Controls();
    const std::vector<int> selected = controls.Get(ctl::kCompiledList).list.SelectedRows();
    if (selected.empty()) return;
    if (m_dlg.GetUi().MessageBox("确定要删除选定的名单吗?", MsgButtons::YesNo, MsgIcon::Question) !=
        kIdYes)
        return;
    std::vector<ListRow>& rows = controls.List(ctl::kCompiledList).rows;
    std::erase_if(rows, [](const ListRow& row) { return row.selected; });
    // The ordinals stay as they were compiled.
    if (rows.empty()) return;
    // The selection moves to the row now at the first deleted index, or to the last row if the
    // deletion reached the end. For example, of 5 rows, deleting 1 and 2 selects index 1, while
    // deleting 3 and 4 selects index 2.
    const std::size_t next = std::min<std::size_t>(selected.front(), rows.size() - 1);
    rows[next].selected = true;
}

}  // namespace mervane
