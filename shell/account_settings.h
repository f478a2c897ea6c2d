#pragma once

#include <array>
#include <string>

#include "channels/account_channels.h"
#include "common/ui.h"
#include "shell/backup_accounts.h"
#include "shell/balance_queries.h"
#include "shell/config_store.h"
#include "shell/proxy_secret.h"
#include "shell/user_session.h"

namespace mervane {

// The logged-in user's provider accounts, the proxy and the reply forwarding: the rules of the
// system page's edits and of its two dialogs, without a window, so that the command line
// follows the same rules. The adapters are reached through AccountChannels, the balance
// queries through BalanceQueries; without them every such call fails.
class AccountSettings {
public:
    static constexpr std::size_t kAccountBytes = 31;
    static constexpr std::size_t kPasswordBytes = 15;
    static constexpr std::size_t kProxyValueBytes = 31;
    // The SDK's field for the forwarding numbers: 199 bytes and its terminator.
    static constexpr std::size_t kForwardListBytes = 199;

    // What a dialog's action came to: whether it was done, and the message for the user.
    struct Outcome {
        bool done = false;
        std::string message;
    };

    AccountSettings(Ui& ui, ConfigStore& config, UserSession& session, const ProxySecret& secret);

    void SetChannels(AccountChannels* channels) { m_channels = channels; }
    void SetBalances(BalanceQueries* balances) { m_balances = balances; }

    // After the login: the channel numbers of both accounts, and the stored proxy handed to
    // the adapters of those channels (quietly).
    void Start();

    // The edits of the system page. An unchanged text does nothing. False only when the
    // user's record had to be written and could not be.
    bool ChangeSMSAccount(const std::string& text);
    bool ChangeSMSPassword(const std::string& text);
    bool ChangeMMSAccount(const std::string& text);
    bool ChangeMMSPassword(const std::string& text);
    // Hands a non-empty SMS password to the SDK channel as the key of its connection.
    void PrepareSDKKey(const std::string& password);

    // "IDF_SETPROXY": the dialog with the stored values, then ApplyProxy and its message.
    void SetProxy();
    // Hands the proxy to both sides' adapters and stores it when either took it.
    Outcome ApplyProxy(const ProxySettings& proxy);

    // "IDF_SETSMSREPLY": the dialog with the stored numbers, then the button's action.
    void SetReplyForwarding();
    Outcome RegisterForwarding(const std::array<std::string, kForwardNumbers>& numbers);
    Outcome CancelForwarding();

    int SmsChannel() const { return m_smsChannel; }
    int MmsChannel() const { return m_mmsChannel; }
    // After a balance query answered for the MMS account as typed: it joins the user's record
    // (stored when it differs from the pair confirmed last). False when the record could not
    // be written.
    bool StoreConfirmedMms();
    // The MMS account as typed; it joins the user's record once a balance query confirms it.
    const std::string& MmsAccount() const { return m_mmsAccount; }
    const std::string& MmsPassword() const { return m_mmsPassword; }
    const ProxySettings& Proxy() const { return m_proxy; }
    // The SDK's serial number: the SMS account without its channel prefix.
    std::string SmsSerial() const;

    // The backup accounts a send turns to when the main account's provider refuses a batch;
    // read by Start(), empty (IsSet() false) when the user has none.
    const BackupAccount& BackupSms() const { return m_backups.Sms(); }
    const BackupAccount& BackupMms() const { return m_backups.Mms(); }
    // Stores a backup account as typed (cut to the fields' limits); an unchanged account does
    // nothing. False when it could not be stored; the account held is then the previous one.
    bool ChangeBackupSms(const BackupAccount& account);
    bool ChangeBackupMms(const BackupAccount& account);

private:
    bool QuerySms();
    bool ConfirmMms();
    bool ChangeBackup(bool sms, const BackupAccount& account);
    void Message(const std::string& text);

    Ui& m_ui;
    ConfigStore& m_config;
    UserSession& m_session;
    const ProxySecret& m_secret;
    AccountChannels* m_channels = nullptr;
    BalanceQueries* m_balances = nullptr;
    int m_smsChannel = 0;
    int m_mmsChannel = 0;
    std::string m_mmsAccount;
    std::string m_mmsPassword;
    ProxySettings m_proxy;
    BackupAccounts m_backups;
};

}  // namespace mervane
