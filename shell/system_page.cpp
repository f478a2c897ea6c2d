#include "shell/system_page.h"

#include <string>

#include "common/gbk.h"
#include "common/numbers.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

void SystemPage::SetMaxMmsSize(int kilobytes) {
    m_maxMmsSize = kilobytes;
    m_dlg.Controls().SetText(ctl::kMaxMmsSize, std::to_string(kilobytes));
}

void SystemPage::OnLoggedIn() {
    ControlSet& c = m_dlg.Controls();
    const CurrentUser& user = m_dlg.Session()->User();
    c.SetText(ctl::kSmsAccount, user.record.smsAccount);
    c.SetText(ctl::kSmsPassword, user.record.smsPassword);
    c.SetText(ctl::kMmsAccount, user.record.mmsAccount);
    c.SetText(ctl::kMmsPassword, user.record.mmsPassword);
    const ExtensionChannel& ext = m_dlg.Session()->Extension();
    c.SetText(ctl::kSmsExtension, ext.smsAddr);
    c.SetText(ctl::kMmsExtension, ext.mmsAddr);
    c.SetText(ctl::kClientNumber, ext.clientNo);
}

void SystemPage::CommitMaxMmsSize() {
    const int value = LeadingInt(m_dlg.Controls().Text(ctl::kMaxMmsSize));
    // Out of range: the edit shows the previous maximum again.
    SetMaxMmsSize(value >= 1 && value <= 100 ? value : m_maxMmsSize);
    m_dlg.Config()->WriteFileSize(m_maxMmsSize);
}

void SystemPage::OnControlEvent(const ControlEvent& event) {
    if (event.type != ControlEvent::Type::FocusLost) return;
    ConfigStore& config = *m_dlg.Config();
    const std::string& text = m_dlg.Controls().Text(event.id);
    switch (event.id) {
        case ctl::kMaxMmsSize: CommitMaxMmsSize(); break;
        case ctl::kSmsExtension: config.WriteSmsAddr(text); break;
        case ctl::kMmsExtension: config.WriteMmsAddr(text); break;
        case ctl::kClientNumber: config.WriteClientNo(text); break;
        default: break;
    }
}

}  // namespace mervane
