#pragma once

#include <memory>
#include <optional>
#include <string>

#include "channels/provider_channels.h"
#include "cli/command_family.h"
#include "cli/console_ui.h"
#include "shell/account_settings.h"
#include "shell/balance_queries.h"
#include "shell/config_store.h"
#include "shell/proxy_secret.h"
#include "shell/user_session.h"
#include "shell/user_store.h"

namespace mervane::cli {

// A user logged in for one command (--user and its password) with the account settings the
// system page would have: the same rules, the same files, the adapters of the program folder.
// Balance queries go to the user's channels through the channel table of "channel".
class AccountContext : public BalanceQueries {
public:
    // Logs the user in; nullptr with the reason in error (and exitCode 1 or 2) when it cannot.
    static std::unique_ptr<AccountContext> Open(const Invocation& invocation, std::string& error,
                                                int& exitCode);
    // Open, with the reason already told: a usage line on standard error (exit 2) or an
    // "error:" line (exit 1).
    static std::unique_ptr<AccountContext> OpenForCommand(Invocation& invocation, int& exitCode);

    AccountSettings& Accounts() { return *m_accounts; }
    Ui& GetUi() { return m_ui; }
    ProviderChannels& Channels() { return m_channels; }
    const std::filesystem::path& Home() const { return m_home; }
    ConfigStore& Config() { return m_config; }
    const UserRecord& Record() const { return m_session.User().record; }
    // The user's backup accounts for a send to fall back on; IsSet() false when there is none.
    const BackupAccount& BackupSms() const { return m_accounts->BackupSms(); }
    const BackupAccount& BackupMms() const { return m_accounts->BackupMms(); }
    // The messages the program would have shown in boxes (UTF-8, as the console keeps them).
    const std::vector<std::string>& Messages() const { return m_ui.Messages(); }
    // The balance of the last query of each kind, nullopt when none succeeded.
    std::optional<std::int64_t> SmsBalance() const { return m_smsBalance; }
    std::optional<std::int64_t> MmsBalance() const { return m_mmsBalance; }

    bool QuerySMSBalance(bool quiet) override;
    bool QueryMMSBalance(bool quiet) override;

private:
    AccountContext(const std::filesystem::path& home, const std::array<std::uint8_t, 16>& key);
    std::optional<std::int64_t> Balance(int channel, bool sms, const std::string& account,
                                        const std::string& password, int sendType);

    std::filesystem::path m_home;
    ConsoleUi m_ui;
    ConfigStore m_config;
    UserStore m_store;
    UserSession m_session;
    ProxySecret m_secret;
    ProviderChannels m_channels;
    std::unique_ptr<AccountSettings> m_accounts;
    std::optional<std::int64_t> m_smsBalance;
    std::optional<std::int64_t> m_mmsBalance;
};

}  // namespace mervane::cli
