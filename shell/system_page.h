#pragma once

#include <memory>

#include "shell/account_settings.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;

// Page 1: the logged-in user's accounts, the maximum MMS size and the extension numbers, and
// the proxy and reply-forwarding dialogs.
class SystemPage : public Room {
public:
    explicit SystemPage(CTarvexDlg& dlg) : m_dlg(dlg) {}

    // Attached before the start-up; without them the proxy, the forwarding and the balance
    // queries fail.
    void SetChannels(AccountChannels* channels) { m_channels = channels; }
    void SetBalances(BalanceQueries* balances) { m_balances = balances; }

    // Fills the edits from the user's record and the values read at login; takes the
    // channel numbers and hands the stored proxy to the adapters.
    void OnLoggedIn() override;
    // The SDK channel's key from the SMS password.
    void OnStartBalances() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnControlEvent(const ControlEvent& event) override;

    int MaxMmsSize() const { return m_maxMmsSize; }
    void SetMaxMmsSize(int kilobytes);
    // The accounts of the logged-in user; nullptr before the login.
    AccountSettings* Accounts() { return m_accounts.get(); }

private:
    void CommitMaxMmsSize();
    void FillBackupEdits();
    // The backup account of the edit that lost the focus; false for any other edit.
    bool CommitBackup(int id);

    CTarvexDlg& m_dlg;
    int m_maxMmsSize = 50;
    AccountChannels* m_channels = nullptr;
    BalanceQueries* m_balances = nullptr;
    std::unique_ptr<AccountSettings> m_accounts;
};

}  // namespace mervane
