/*
 * Queries the balances of the logged-in user's SMS and MMS accounts and writes each figure and
 * status into the dialog's movie variables. Each public query holds a BusyScope, parses the stored
 * account into channel, bare name and extra field, and picks a path by channel: the SDK for SMS
 * channel 0, the two-figure gateway and point card query for MMS channel 0, and one retried
 * adapter query for the others. Every attempt starts with ExchangeTrace::Reset, so GaveUpWaiting
 * judges only the attempt just made.
 */
#include "messaging/account_balances.h"

#include "channels/channel_balance.h"
#include "channels/exchange_trace.h"
#include "common/http_wait_scope.h"
#include "channels/provider_channels.h"
#include "messaging/adapter_account_of.h"
#include "shell/channel_account.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {
constexpr const char* kNormal = "正常";
constexpr const char* kAbnormal = "异常";

std::string InMessages(std::int64_t count) { return std::to_string(count) + " 条"; }
}  // namespace

AccountBalances::AccountBalances(CTarvexDlg& dlg, ProviderChannels& channels)
    : m_dlg(dlg), m_channels(channels) {}

// Tries the query up to kAttempts times with a kRetryPauseMs pause between tries, and the first
// answer wins. A failure whose last request went unanswered ends the loop at once, so a silent
// provider costs one time-out instead of three.
std::optional<std::int64_t> AccountBalances::Retried(const Query& query) {
    for (int attempt = 1;; ++attempt) {
        ExchangeTrace::Reset();
        if (auto count = query()) return count;
        if (attempt == kAttempts || GaveUpWaiting()) return std::nullopt;
        HttpWaitScope::Pause(kRetryPauseMs);
    }
}

// A query whose request went out and got no answer has already waited the whole time-out:
// asking again would keep the window waiting three times as long for a provider that is not
// answering.
bool AccountBalances::GaveUpWaiting() {
    const ExchangeTrace& trace = ExchangeTrace::Current();
    // A query that failed before any exchange, or whose last exchange was answered, is still worth
    // another try.
    return trace.exchanges > 0 && trace.lastSent && !trace.lastAnswered;
}

AdapterAccount AccountBalances::AccountFor(const std::string& bareName, const std::string& password,
                                           const std::string& extraField) const {
    return AdapterAccountOf(m_dlg.Settings(), bareName, password, extraField);
}

void AccountBalances::ShowSms(bool normal, const std::string& balance) {
    m_dlg.Movie().SetVariable("m_SMSACCOUNTSTATUS", normal ? kNormal : kAbnormal);
    m_dlg.Movie().SetVariable("m_SMSACCOUNTBALANCE", balance);
}

void AccountBalances::ShowMms(bool normal, const std::string& balance) {
    m_dlg.Movie().SetVariable("m_MMSACCOUNTSTATUS", normal ? kNormal : kAbnormal);
    m_dlg.Movie().SetVariable("m_MMSACCOUNTBALANCE", balance);
}

bool AccountBalances::QuerySMSBalance(bool quiet) {
    // The busy scope covers the whole query, retries and pauses included.
    const CTarvexDlg::BusyScope busy(m_dlg);
    UserSession* session = m_dlg.Session();
    if (!session) return false;
    const UserRecord& record = session->User().record;
    const ChannelAccount parsed = ParseChannelAccount(record.smsAccount, AccountKind::Sms);
    // An empty name or password returns false and leaves the figures and the header as they were.
    if (parsed.bareName.empty() || record.smsPassword.empty()) return false;
    // Channel 0 is asked through the SDK with the bare name as its serial; the password is only
    // checked to be non-empty.
    if (parsed.channel == 0) return QuerySdk(parsed.bareName, quiet);
    if (parsed.channel == 11) return false;  // no adapter serves it

    const AdapterAccount account =
        AccountFor(parsed.bareName, record.smsPassword, parsed.extraField);
    const auto count = Retried(
        [&] { return channel_balance::Sms(parsed.channel, account, m_channels.Settings()); });
    m_SMSBalance = count.value_or(0);
    // Unlike the SDK path, this one updates the header even when quiet, showing 0 with the
    // abnormal status after a failure.
    ShowSms(count.has_value(), std::to_string(m_SMSBalance));
    return count.has_value();
}

bool AccountBalances::QuerySdk(const std::string& serial, bool quiet) {
    ESAPI_Proxy& sdk = m_channels.Sdk();
    const channel_balance::SdkAnswer answer = channel_balance::Sdk(sdk, serial);
    if (answer.code != 1 && !quiet) sdk.ShowError(answer.code);
    m_SMSBalance = answer.count.value_or(0);
    // The SDK path judges the account by its count, not its answer code, so a count of 0 or none
    // is abnormal and returns false even without an error.
    const bool normal = m_SMSBalance > 0;
    if (!quiet) ShowSms(normal, InMessages(m_SMSBalance));
    return normal;
}

bool AccountBalances::QueryEmay(const AdapterAccount& account) {
    const ProviderSettings& settings = m_channels.Settings();
    bool answered = false;
    // Asked again while both figures are 0. After a failed gateway query the point card is
    // not asked: the answer is a failure either way.
    for (int attempt = 1;; ++attempt) {
        ExchangeTrace::Reset();
        const auto gateway = channel_balance::Mms(0, 1, account, settings);
        const auto pointCard =
            gateway ? channel_balance::Mms(0, 2, account, settings) : std::nullopt;
        // Both figures need an answer. If the gateway gives 120 and the point card fails, both are
        // stored as 0, the query counts as unanswered, and the loop asks again.
        answered = gateway && pointCard;
        m_GatewayBalance = answered ? *gateway : 0;
        m_PointCardBalance = answered ? *pointCard : 0;
        // A real answer of 0 and 0 is also asked again, up to kAttempts, and is then returned as
        // answered.
        if (m_GatewayBalance != 0 || m_PointCardBalance != 0 || attempt == kAttempts ||
            GaveUpWaiting())
            break;
        HttpWaitScope::Pause(kRetryPauseMs);
    }
    return answered;
}

bool AccountBalances::QueryMMSBalance(bool quiet) {
    const CTarvexDlg::BusyScope busy(m_dlg);
    AccountSettings* accounts = m_dlg.System().Accounts();
    if (!accounts) return false;
    const ChannelAccount parsed = ParseChannelAccount(accounts->MmsAccount(), AccountKind::Mms);
    const std::string& password = accounts->MmsPassword();
    if (parsed.bareName.empty() || password.empty()) return false;
    const AdapterAccount account = AccountFor(parsed.bareName, password, parsed.extraField);

    bool confirmed = false;
    switch (parsed.channel) {
        case 0:
            confirmed = QueryEmay(account);
            // Shows the sum with a unit suffix: 120 on the gateway and 30 on the point card show
            // 150.
            if (!quiet) ShowMms(confirmed, InMessages(m_GatewayBalance + m_PointCardBalance));
            break;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6: {
            const auto count = Retried([&] {
                return channel_balance::Mms(parsed.channel, 1, account, m_channels.Settings());
            });
            m_GatewayBalance = count.value_or(0);
            m_PointCardBalance = 0;
            confirmed = count.has_value();
            // These channels have no point card, so it is zeroed, and the header is updated even
            // when quiet.
            ShowMms(confirmed, std::to_string(m_GatewayBalance));
            break;
        }
        default:
            return false;  // no MMS adapter serves it
    }
    // Only a confirmed answer is stored; unserved channels return before this.
    if (confirmed) accounts->StoreConfirmedMms();
    return confirmed;
}

}  // namespace mervane
