/*
 * Answers the send and receive workflows' questions from the main window: its Ui and program
 * folder, the MMS account and backups from the system's account settings, the SMS account from the
 * logged-in user's record, and the extensions from the config store. Contact names and written
 * records go to the callbacks set by the owner, and progress goes to the window's Ui. A missing
 * session, account settings or config store gives empty answers rather than failing. The channel
 * calls are built on first use and kept for the host's lifetime.
 */
#include "messaging/dialog_send_host.h"

#include "channels/provider_channels.h"
#include "messaging/adapter_account_of.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

DialogSendHost::DialogSendHost(CTarvexDlg& dlg, ProviderChannels& channels)
    : m_dlg(dlg), m_channels(channels) {}

const ChannelCalls& DialogSendHost::Calls() {
    // Built once and then reused, so the reference each caller gets stays valid as long as this
    // host does.
    if (!m_calls) m_calls.emplace(m_channels.Settings(), m_dlg.ProgramFolder(), &m_channels.Sdk());
    return *m_calls;
}

Ui& DialogSendHost::GetUi() { return m_dlg.GetUi(); }

const std::filesystem::path& DialogSendHost::ProgramFolder() const {
    return m_dlg.ProgramFolder();
}

std::string DialogSendHost::AccountName(AccountKind kind) {
    // MMS names come from the system settings and SMS names from the session; any kind other than
    // Mms takes the session path.
    if (kind == AccountKind::Mms) {
        AccountSettings* accounts = m_dlg.System().Accounts();
        return accounts ? accounts->MmsAccount() : std::string();
    }
    UserSession* session = m_dlg.Session();
    return session ? session->User().record.smsAccount : std::string();
}

std::string DialogSendHost::Password(AccountKind kind) {
    if (kind == AccountKind::Mms) {
        AccountSettings* accounts = m_dlg.System().Accounts();
        return accounts ? accounts->MmsPassword() : std::string();
    }
    UserSession* session = m_dlg.Session();
    return session ? session->User().record.smsPassword : std::string();
}

std::string DialogSendHost::Extension(AccountKind kind) {
    ConfigStore* config = m_dlg.Config();
    if (!config) return {};
    // Both kinds read the same extension record; only Sms takes smsAddr, and every other kind
    // takes mmsAddr.
    const ExtensionChannel channel = config->ReadExtensionChannel();
    return kind == AccountKind::Sms ? channel.smsAddr : channel.mmsAddr;
}

BackupAccount DialogSendHost::Backup(AccountKind kind) {
    AccountSettings* accounts = m_dlg.System().Accounts();
    if (!accounts) return {};
    return kind == AccountKind::Sms ? accounts->BackupSms() : accounts->BackupMms();
}

std::string DialogSendHost::BackupAccountName(AccountKind kind) { return Backup(kind).account; }

std::string DialogSendHost::BackupExtension(AccountKind kind) { return Backup(kind).ext; }

std::optional<AdapterAccount> DialogSendHost::Account(const std::string& accountName,
                                                      AccountKind kind) {
    // An empty name returns here, so it can never match an empty main or backup name further down.
    if (accountName.empty()) return std::nullopt;
    std::string password;
    // The main account is checked first, so a backup with the same name uses the main password. A
    // name matching neither account gives nullopt, because its password is unknown.
    if (accountName == AccountName(kind)) {
        password = Password(kind);
    } else if (const BackupAccount backup = Backup(kind); accountName == backup.account) {
        password = backup.password;
    } else {
        return std::nullopt;
    }
    // The adapter receives the name without its channel part, plus the extra field parsed from it.
    const ChannelAccount parsed = ParseChannelAccount(accountName, kind);
    return AdapterAccountOf(m_dlg.Settings(), parsed.bareName, password, parsed.extraField);
}

std::string DialogSendHost::LookupContactName(const std::string& number) {
    // With no lookup set, every number gets an empty name.
    return m_lookup ? m_lookup(number) : std::string();
}

void DialogSendHost::RecordWritten(const RecordWriter::Result& record) {
    if (m_sink) m_sink(record);
}

bool DialogSendHost::Progress(std::size_t done, std::size_t total) {
    return m_dlg.GetUi().SendProgress("正在提交数据，请稍候...", done, total);
}

}  // namespace mervane
