#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "channels/adapter_account.h"
#include "shell/balance_queries.h"

namespace mervane {

class CTarvexDlg;
class ProviderChannels;

// The balances of the logged-in user's two accounts: each query asks the channel that the
// account name names, keeps the figures and shows them with the account status in the header;
// the account settings store an MMS account that answered. A query never waits longer than the adapters'
// time-outs allow, three times over, and the window keeps painting meanwhile (a provider call
// of the window: see CTarvexDlg::BusyScope).
class AccountBalances : public BalanceQueries {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kRetryPauseMs = 200;

    AccountBalances(CTarvexDlg& dlg, ProviderChannels& channels);

    bool QuerySMSBalance(bool quiet) override;
    bool QueryMMSBalance(bool quiet) override;

    // Messages left, as the last queries found them (0 after a failed one).
    std::int64_t GatewayBalance() const { return m_GatewayBalance; }
    std::int64_t PointCardBalance() const { return m_PointCardBalance; }
    std::int64_t SMSBalance() const { return m_SMSBalance; }

private:
    using Query = std::function<std::optional<std::int64_t>()>;

    // Gateway and point card together; false when either query failed.
    bool QueryEmay(const AdapterAccount& account);
    bool QuerySdk(const std::string& serial, bool quiet);
    static std::optional<std::int64_t> Retried(const Query& query);
    static bool GaveUpWaiting();
    AdapterAccount AccountFor(const std::string& bareName, const std::string& password,
                              const std::string& extraField) const;
    void ShowSms(bool normal, const std::string& balance);
    void ShowMms(bool normal, const std::string& balance);

    CTarvexDlg& m_dlg;
    ProviderChannels& m_channels;
    std::int64_t m_GatewayBalance = 0;
    std::int64_t m_PointCardBalance = 0;
    std::int64_t m_SMSBalance = 0;
};

}  // namespace mervane
