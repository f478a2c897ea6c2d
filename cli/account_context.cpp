/*
 * Implements AccountContext. Open checks the invocation's user and password, requires the user key
 * file, loads the key and builds a context whose config, store, session and channel table share
 * one console UI. It then checks the login against the user store and creates the AccountSettings.
 * These are wired to the channel table and to this object, which answers their balance queries.
 * Each query builds a ChannelRequest, runs it through RunChannelProbe and reads the "balance" line
 * of the probe's output, and the result is kept as the last balance of its kind.
 */
#include "cli/account_context.h"

#include "cli/channel_probe.h"
#include "common/files.h"
#include "common/gbk.h"
#include "shell/channel_account.h"

namespace mervane::cli {

namespace {
constexpr std::size_t kNameBytes = 31;
constexpr std::size_t kPasswordBytes = 15;
}  // namespace

// Members are built in declaration order, so m_ui, m_config and m_store exist before m_session,
// which is handed all three; the one key opens the user store and serves the proxy secret.
AccountContext::AccountContext(const std::filesystem::path& home,
                               const std::array<std::uint8_t, 16>& key)
    : m_home(home),
      m_config(home / "Parameter"),
      m_store(home / "Parameter" / "User.bin", key),
      m_session(m_ui, m_config, m_store),
      m_secret(key),
      m_channels(m_ui, home) {}

std::unique_ptr<AccountContext> AccountContext::OpenForCommand(Invocation& invocation,
                                                               int& exitCode) {
    std::string error;
    auto context = Open(invocation, error, exitCode);
    if (!context) {
        // A usage problem gets a bare "mervane-cli:" line on standard error; any other reason goes
        // through Error.
        if (exitCode == kExitUsage)
            invocation.Err() << "mervane-cli: " << error << "\n";
        else
            invocation.Error(error);
    }
    return context;
}

std::unique_ptr<AccountContext> AccountContext::Open(const Invocation& invocation,
                                                     std::string& error, int& exitCode) {
    // The exit code is usage while the arguments are checked and refused from then on, so every
    // later nullptr return reports a refusal.
    exitCode = kExitUsage;
    if (!invocation.User()) {
        error = "--user is required";
        return nullptr;
    }
    if (!invocation.Password()) {
        error = "the user's password is required (--password-file F or MERVANE_PASSWORD)";
        return nullptr;
    }
    exitCode = kExitRefused;
    const std::filesystem::path parameter = invocation.Home() / "Parameter";
    // No key means no user was ever registered here; never make one for a login.
    if (!files::FileExists(parameter / "User.key")) {
        error = gbk::ToUtf8("该用户不存在！");
        return nullptr;
    }
    const auto key = LoadOrCreateUserKey(parameter / "User.key");
    if (!key) {
        error = gbk::ToUtf8("系统错误！");
        return nullptr;
    }
    // The constructor is private, so plain new is used here instead of std::make_unique.
    std::unique_ptr<AccountContext> context(new AccountContext(invocation.Home(), *key));
    CurrentUser& user = context->m_session.User();
    // Name and password are converted to GBK and cut to 31 and 15 bytes before the lookup, so
    // longer input is checked in its cut form.
    user.record.name = gbk::Cut(gbk::FromUtf8(*invocation.User()), kNameBytes);
    const std::string password = gbk::Cut(gbk::FromUtf8(*invocation.Password()), kPasswordBytes);
    const int index = context->m_store.FindUser(user.record.name);
    if (index < 0) {
        error = gbk::ToUtf8("该用户不存在！");
        return nullptr;
    }
    if (!context->m_store.CheckPassword(index, password, user)) {
        error = gbk::ToUtf8("密码不正确！");
        return nullptr;
    }
    // The session keeps the cut password, the form that passed the check.
    user.record.password = password;
    user.index = index;
    // The account settings are created only after the login, once the session holds the user and
    // its index.
    context->m_accounts = std::make_unique<AccountSettings>(context->m_ui, context->m_config,
                                                            context->m_session, context->m_secret);
    context->m_accounts->SetChannels(&context->m_channels);
    // This context is the settings' balance-query sink, so balance queries the settings make land
    // in QuerySMSBalance and QueryMMSBalance below.
    context->m_accounts->SetBalances(context.get());
    context->m_accounts->Start();
    // As the window's start does: the SDK channel needs its key before any call.
    if (context->m_accounts->SmsChannel() == 0)
        context->m_accounts->PrepareSDKKey(user.record.smsPassword);
    exitCode = kExitDone;
    return context;
}

std::optional<std::int64_t> AccountContext::Balance(int channel, bool sms,
                                                    const std::string& account,
                                                    const std::string& password, int sendType) {
    // An empty account or password returns nullopt without running any probe.
    if (account.empty() || password.empty()) return std::nullopt;
    // The stored account is split into a bare name and an extra field, which go into the request
    // as separate fields.
    const ChannelAccount parsed =
        ParseChannelAccount(account, sms ? AccountKind::Sms : AccountKind::Mms);
    ChannelRequest request;
    request.operation = ChannelOperation::Balance;
    request.channel = channel;
    request.kind = sms ? ChannelKind::Sms : ChannelKind::Mms;
    request.account = gbk::ToUtf8(parsed.bareName);
    request.password = gbk::ToUtf8(password);
    request.extra = gbk::ToUtf8(parsed.extraField);
    request.sendType = sendType;
    ProviderSettings settings = m_channels.Settings();
    const ProbeResult result = RunChannelProbe(request, settings);
    // Any probe exit other than success, or output without a "balance" line, counts as no answer.
    if (result.exitCode != kExitSucceeded) return std::nullopt;
    for (const auto& [key, value] : result.lines)
        if (key == "balance") return std::stoll(value);
    return std::nullopt;
}

bool AccountContext::QuerySMSBalance(bool) {
    const UserRecord& record = m_session.User().record;
    m_smsBalance =
        Balance(m_accounts->SmsChannel(), true, record.smsAccount, record.smsPassword, 1);
    return m_smsBalance.has_value();
}

bool AccountContext::QueryMMSBalance(bool) {
    const int channel = m_accounts->MmsChannel();
    const std::string& account = m_accounts->MmsAccount();
    const std::string& password = m_accounts->MmsPassword();
    m_mmsBalance = Balance(channel, false, account, password, 1);
    // Channel 0 has a gateway and a point-card balance; both must answer.
    if (m_mmsBalance && channel == 0) {
        // For example, a gateway answer of 100 and a point-card answer of 50 give 150; if the
        // point-card query fails, the whole MMS balance becomes nullopt.
        const auto pointCard = Balance(channel, false, account, password, 2);
        m_mmsBalance = pointCard ? std::optional(*m_mmsBalance + *pointCard) : std::nullopt;
    }
    // The MMS account is stored as confirmed only when its balance query answered.
    if (m_mmsBalance) m_accounts->StoreConfirmedMms();
    return m_mmsBalance.has_value();
}

}  // namespace mervane::cli
