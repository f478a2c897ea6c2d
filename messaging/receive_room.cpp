/*
 * Runs the window's receive side: a posted message starts a reply poll, and clicks show or clear
 * the incoming-call log. PollReplies polls inside a busy scope, then calls the blacklist callback
 * when replies unsubscribed, passes each stored record to the row sink, sets the notice, posts the
 * show-notice message and plays msg.wav if the file exists. ShowCallLog fills the detail window
 * and checks it. The click handler reads that check to tell a clear click from other clicks on the
 * window.
 */
#include "messaging/receive_room.h"

#include <cstdio>

#include "common/file_names.h"
#include "common/files.h"
#include "messaging/call_log.h"
#include "messaging/send_host.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

std::string ReceiveRoom::NoticeText(std::size_t count, std::size_t unsubscribed) {
    // One buffer serves both parts of the notice.
    char text[96];
    std::snprintf(text, sizeof text, "提示：收到%zu条新短信！", count);
    std::string notice = text;
    if (unsubscribed > 0) {
        std::snprintf(text, sizeof text, "%zu 位客户已退订", unsubscribed);
        notice += text;
    }
    return notice;
}

void ReceiveRoom::OnMessage(int message, std::int64_t, std::int64_t) {
    if (message == kMsgPollReplies) PollReplies();
}

void ReceiveRoom::OnControlEvent(const ControlEvent& event) {
    if (event.type != ControlEvent::Type::Clicked) return;
    if (event.id == ctl::kRecvRefresh) ShowCallLog();
    // The clear button is there only while the window shows the call log.
    if (event.id == ctl::kBrowseMsgWindow && m_dlg.Controls().Check(ctl::kBrowseMsgWindow) == 1)
        ClearCallLog();
}

void ReceiveRoom::PollReplies() {
    if (!m_dlg.Settings().permitRecvSms) return;
    // The lambda limits the busy scope to the poll itself, so the busy state ends before the rows,
    // notice and sound.
    const ReplyPoller::Result result = [this] {
        const CTarvexDlg::BusyScope busy(m_dlg);
        return m_poller.Poll();
    }();
    // With nothing stored there is no callback, row, notice or sound.
    if (result.stored.empty()) return;
    // The callback may be unset, so it is tested first.
    if (!result.unsubscribed.empty() && m_blacklistChanged) m_blacklistChanged();
    if (m_addRow)
        for (const RecordEntry& entry : result.stored) m_addRow(entry);
    m_dlg.Controls().SetText(ctl::kPromptMsgWindow,
                             NoticeText(result.stored.size(), result.unsubscribed.size()));
    m_dlg.GetUi().PostMessage(kMsgShowNotice, 0, 0);
    const std::filesystem::path sound = m_dlg.ProgramFolder() / "Parameter" / "msg.wav";
    if (files::FileExists(sound)) m_dlg.GetUi().PlaySound(files::GbkName(sound));
}

void ReceiveRoom::ShowCallLog() {
    ControlSet& controls = m_dlg.Controls();
    // Status and window are emptied first, so an empty log leaves the window blank, neither
    // checked nor shown by this call.
    m_dlg.Movie().SetVariable("StatusInfo2", "");
    controls.SetText(ctl::kBrowseMsgWindow, "");
    std::string text = CallLog(m_dlg.ProgramFolder()).Text([this](const std::string& number) {
        return m_host.LookupContactName(number);
    });
    if (text.empty()) return;
    controls.SetText(ctl::kBrowseMsgWindow, std::move(text));
    controls.SetCheck(ctl::kBrowseMsgWindow, 1);  // shows the clear button
    controls.Show(ctl::kBrowseMsgWindow, true);
}

void ReceiveRoom::ClearCallLog() {
    // Only a Yes answer clears the log and hides the window.
    if (m_dlg.GetUi().MessageBox(kClearQuestion, MsgButtons::YesNo, MsgIcon::Question) != kIdYes)
        return;
    CallLog(m_dlg.ProgramFolder()).Clear();
    m_dlg.Controls().Show(ctl::kBrowseMsgWindow, false);
}

}  // namespace mervane
