#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "messaging/reply_poller.h"
#include "records/record_folder.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
class SendHost;

// Receiving in the window: the reply poll of message 1226 with its notice and sound, and the
// incoming-call log of button 1078 ("来电详情") in the detail window with its clear button.
// Owns the poller, so replies waiting for their record outlive one poll.
class ReceiveRoom : public Room {
public:
    // Adds a row for a received record to the received list (the records page's job).
    using RowSink = std::function<void(const RecordEntry&)>;

    static constexpr const char* kClearQuestion = "确定要清除来电信息吗?";

    ReceiveRoom(CTarvexDlg& dlg, SendHost& host, RowSink addRow)
        : m_dlg(dlg), m_host(host), m_addRow(std::move(addRow)), m_poller(host) {}

    void OnMessage(int message, std::int64_t wParam, std::int64_t lParam) override;
    void OnControlEvent(const ControlEvent& event) override;

    // Does nothing while receiving is switched off. Rows, notice and sound cover the replies
    // stored by this poll.
    void PollReplies();
    void ShowCallLog();
    // The detail window's clear button while it shows the call log.
    void ClearCallLog();

    // Called after a poll put numbers on the blacklist group, so the contacts page shows them
    // and never saves an older copy over them.
    void SetBlacklistChanged(std::function<void()> changed) {
        m_blacklistChanged = std::move(changed);
    }

    // "提示：收到%d条新短信！", followed by "%d 位客户已退订" when replies unsubscribed.
    static std::string NoticeText(std::size_t count, std::size_t unsubscribed = 0);

private:
    CTarvexDlg& m_dlg;
    SendHost& m_host;
    RowSink m_addRow;
    ReplyPoller m_poller;
    std::function<void()> m_blacklistChanged;
};

}  // namespace mervane
