/*
 * Edits the user's SMS and MMS accounts, backup accounts, proxy and reply forwarding, keeping the
 * stored copy in the session's user record. SMS account and password go into the record straight
 * away. MMS account and password wait in m_mmsAccount and m_mmsPassword and reach the record only
 * after an MMS balance query succeeds. Start fills in the channels, proxy and backups that the
 * other methods use. The channel and balance objects may be absent, and each method that needs one
 * checks for it first.
 */
#include "shell/account_settings.h"

#include "common/gbk.h"
#include "shell/channel_account.h"

namespace mervane {

namespace {
// What the SDK channel says when there is no library to call.
constexpr const char* kNoSdkText = "加载 EUCPComm.DLL 动态库失败";
// Shown when the joined forwarding list is longer than kForwardListBytes.
constexpr const char* kForwardListTooLong =
    "转移号码太多：所有号码连同分隔的逗号不能超过199个字符！";
}  // namespace

AccountSettings::AccountSettings(Ui& ui, ConfigStore& config, UserSession& session,
                                 const ProxySecret& secret)
    : m_ui(ui),
      m_config(config),
      m_session(session),
      m_secret(secret),
      m_backups(config.UserLogin().Path().parent_path(), secret) {}

void AccountSettings::Message(const std::string& text) {
    m_ui.MessageBox(text, MsgButtons::Ok, MsgIcon::None);
}

std::string AccountSettings::SmsSerial() const {
    // The SMS account without its channel part, which the forwarding calls pass to the SDK as the
    // serial.
    return ParseChannelAccount(m_session.User().record.smsAccount, AccountKind::Sms).bareName;
}

void AccountSettings::Start() {
    const UserRecord& record = m_session.User().record;
    m_smsChannel = ParseChannelAccount(record.smsAccount, AccountKind::Sms).channel;
    m_mmsChannel = ParseChannelAccount(record.mmsAccount, AccountKind::Mms).channel;
    m_mmsAccount = record.mmsAccount;
    m_mmsPassword = record.mmsPassword;
    m_proxy = m_config.ReadProxy(m_secret);
    m_backups.Load(record.name);
    if (m_channels && !m_proxy.address.empty()) {
        m_channels->ApplyMmsProxy(m_mmsChannel, m_proxy);
        m_channels->ApplySmsProxy(m_smsChannel, m_proxy);
    }
}

bool AccountSettings::QuerySms() {
    UserRecord& record = m_session.User().record;
    // smsConfirmed follows the latest query, and becomes false when there is no balance source.
    record.smsConfirmed = m_balances && m_balances->QuerySMSBalance(false);
    return record.smsConfirmed;
}

bool AccountSettings::ConfirmMms() {
    // When the query fails or there is no balance source, the typed MMS values stay pending, the
    // record is left alone and true is returned.
    if (!m_balances || !m_balances->QueryMMSBalance(false)) return true;
    return StoreConfirmedMms();
}

bool AccountSettings::StoreConfirmedMms() {
    UserRecord& record = m_session.User().record;
    // Saves only when the record actually changes, so confirming the same values again returns
    // true without a save.
    const bool changed = record.mmsAccount != m_mmsAccount || record.mmsPassword != m_mmsPassword ||
                         !record.mmsConfirmed;
    record.mmsAccount = m_mmsAccount;
    record.mmsPassword = m_mmsPassword;
    record.mmsConfirmed = true;
    return !changed || m_session.Save();
}

bool AccountSettings::ChangeSMSAccount(const std::string& text) {
    UserRecord& record = m_session.User().record;
    const std::string account = gbk::Cut(text, kAccountBytes);
    // An account that is unchanged after the cut to kAccountBytes is a no-op.
    if (account == record.smsAccount) return true;
    record.smsAccount = account;
    m_smsChannel = ParseChannelAccount(account, AccountKind::Sms).channel;
    // If the query fails, the new account stays in the record with smsConfirmed false but is not
    // saved, and the call still returns true.
    if (!QuerySms()) return true;
    return m_session.Save();
}

bool AccountSettings::ChangeSMSPassword(const std::string& text) {
    UserRecord& record = m_session.User().record;
    const std::string password = gbk::Cut(text, kPasswordBytes);
    if (password == record.smsPassword) return true;
    record.smsPassword = password;
    // With a channel set, the password is checked by a balance query whose result only updates
    // smsConfirmed; with channel 0 it becomes the SDK key. The record is saved either way.
    if (m_smsChannel != 0)
        QuerySms();
    else
        PrepareSDKKey(password);
    return m_session.Save();
}

bool AccountSettings::ChangeMMSAccount(const std::string& text) {
    const std::string account = gbk::Cut(text, kAccountBytes);
    // Compared with the pending value rather than the record, since the record changes only on
    // confirmation.
    if (account == m_mmsAccount) return true;
    m_mmsAccount = account;
    m_mmsChannel = ParseChannelAccount(account, AccountKind::Mms).channel;
    return ConfirmMms();
}

bool AccountSettings::ChangeMMSPassword(const std::string& text) {
    const std::string password = gbk::Cut(text, kPasswordBytes);
    if (password == m_mmsPassword) return true;
    m_mmsPassword = password;
    return ConfirmMms();
}

bool AccountSettings::ChangeBackupSms(const BackupAccount& account) {
    return ChangeBackup(true, account);
}

bool AccountSettings::ChangeBackupMms(const BackupAccount& account) {
    return ChangeBackup(false, account);
}

bool AccountSettings::ChangeBackup(bool sms, const BackupAccount& account) {
    // The backup is set, then read back and compared with the old value, so a change that leaves
    // it as it was causes no save. A failed save puts the old account back and returns false.
    const BackupAccount previous = sms ? m_backups.Sms() : m_backups.Mms();
    const auto set = [&](const BackupAccount& a) {
        sms ? m_backups.SetSms(a) : m_backups.SetMms(a);
    };
    set(account);
    if ((sms ? m_backups.Sms() : m_backups.Mms()) == previous) return true;
    if (m_backups.Save()) return true;
    set(previous);
    return false;
}

void AccountSettings::PrepareSDKKey(const std::string& password) {
    if (!password.empty() && m_channels) m_channels->SetKey(password);
}

void AccountSettings::SetProxy() {
    // Read again so the dialog starts from the stored proxy.
    m_proxy = m_config.ReadProxy(m_secret);
    ProxyForm form{m_proxy.address, m_proxy.port, m_proxy.user, m_proxy.password};
    if (!m_ui.ProxyDialog(form)) return;
    Message(ApplyProxy({form.address, form.port, form.user, form.password}).message);
}

AccountSettings::Outcome AccountSettings::ApplyProxy(const ProxySettings& typed) {
    // Each typed value is cut to kProxyValueBytes before either channel sees it.
    const ProxySettings proxy{
        gbk::Cut(typed.address, kProxyValueBytes), gbk::Cut(typed.port, kProxyValueBytes),
        gbk::Cut(typed.user, kProxyValueBytes), gbk::Cut(typed.password, kProxyValueBytes)};
    const bool mms = m_channels && m_channels->ApplyMmsProxy(m_mmsChannel, proxy);
    const bool sms = m_channels && m_channels->ApplySmsProxy(m_smsChannel, proxy);
    // The proxy fails only when neither channel takes it; if one of the two does, the message says
    // which one worked.
    if (!mms && !sms) return {false, "设置失败！"};
    // Not stored: the next start would go without it, so it is not reported as set.
    if (!m_config.WriteProxy(proxy, m_secret)) return {false, "设置失败！"};
    // m_proxy changes only after the proxy has been stored.
    m_proxy = proxy;
    if (mms && sms) return {true, "设置成功！"};
    return {true,
            mms ? "彩信代理设置成功，短信代理设置失败！" : "短信代理设置成功，彩信代理设置失败！"};
}

void AccountSettings::SetReplyForwarding() {
    ForwardForm form;
    form.numbers = m_config.ReadForwardNumbers();
    // A list that was not registered comes back in the dialog as typed, to be mended or tried
    // again rather than typed anew.
    for (;;) {
        switch (m_ui.ForwardDialog(form)) {
            case ForwardChoice::Register: {
                const Outcome outcome = RegisterForwarding(form.numbers);
                Message(outcome.message);
                if (outcome.done) return;
                break;
            }
            // Cancel unregisters and closes the dialog whatever the outcome, while Exit closes it
            // without any SDK call.
            case ForwardChoice::Cancel:
                Message(CancelForwarding().message);
                return;
            case ForwardChoice::Exit:
                return;
        }
    }
}

AccountSettings::Outcome AccountSettings::RegisterForwarding(
    const std::array<std::string, kForwardNumbers>& numbers) {
    // Non-empty numbers are joined by commas with blanks skipped: "a", "", "b" gives "a,b".
    std::string joined;
    for (const std::string& number : numbers) {
        if (number.empty()) continue;
        if (!joined.empty()) joined += ',';
        joined += number;
    }
    // Cut to the SDK's field, the list would forward to a number nobody typed.
    if (joined.size() > kForwardListBytes) return {false, kForwardListTooLong};
    if (!m_channels) return {false, kNoSdkText};
    // The SDK reports success as 1 and any other code is turned into its error text; the numbers
    // are stored only after a success.
    const int code = m_channels->RegistryTransfer(SmsSerial(), joined);
    if (code != 1) return {false, m_channels->SdkErrorText(code)};
    m_config.WriteForwardNumbers(numbers);
    return {true, "短信回复转移设置成功！"};
}

AccountSettings::Outcome AccountSettings::CancelForwarding() {
    if (!m_channels) return {false, kNoSdkText};
    // Cancelling leaves the stored numbers as they are, so the dialog offers them again next time.
    const int code = m_channels->CancelTransfer(SmsSerial());
    if (code != 1) return {false, m_channels->SdkErrorText(code)};
    return {true, "短信回复转移注销成功！"};
}

}  // namespace mervane
