/*
 * Runs the system page. After login it builds the user's AccountSettings and fills the account,
 * extension, backup and unsubscribe edits. From then on, each click or loss of focus becomes a
 * write to ConfigStore or a change through AccountSettings. m_accounts stays null until
 * OnLoggedIn, so OnCommand, OnStartBalances and the account half of OnControlEvent do nothing
 * before it. The backup edits are reached through two id tables and FieldOf, so one loop serves
 * both the SMS and the MMS backup. A write that is not stored is reported to the user with a
 * message box.
 */
#include "shell/system_page.h"

#include <string>

#include "common/gbk.h"
#include "common/numbers.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

// Keeps the value and the edit in step and takes the value as given. The range check belongs to
// CommitMaxMmsSize. The dialog's InitSettings calls this with the size read from the
// configuration.
void SystemPage::SetMaxMmsSize(int kilobytes) {
    m_maxMmsSize = kilobytes;
    m_dlg.Controls().SetText(ctl::kMaxMmsSize, std::to_string(kilobytes));
}

void SystemPage::OnLoggedIn() {
    // The channels and balances attached through SetChannels and SetBalances are handed over as
    // they stand, and are null if never attached.
    m_accounts = std::make_unique<AccountSettings>(m_dlg.GetUi(), *m_dlg.Config(), *m_dlg.Session(),
                                                   *m_dlg.ProxyKey());
    m_accounts->SetChannels(m_channels);
    m_accounts->SetBalances(m_balances);

    ControlSet& c = m_dlg.Controls();
    const CurrentUser& user = m_dlg.Session()->User();
    // Each pair is an edit id and the most characters that edit accepts.
    const std::pair<int, std::size_t> limits[] = {
        {ctl::kSmsAccount, 31},  {ctl::kSmsPassword, 15}, {ctl::kMmsAccount, 31},
        {ctl::kMmsPassword, 15}, {ctl::kSmsExtension, 8}, {ctl::kMmsExtension, 8},
        {ctl::kClientNumber, 8},
    };
    for (const auto& [id, chars] : limits) c.Edit(id).maxChars = chars;
    c.SetText(ctl::kSmsAccount, user.record.smsAccount);
    c.SetText(ctl::kSmsPassword, user.record.smsPassword);
    c.SetText(ctl::kMmsAccount, user.record.mmsAccount);
    c.SetText(ctl::kMmsPassword, user.record.mmsPassword);
    const ExtensionChannel& ext = m_dlg.Session()->Extension();
    c.SetText(ctl::kSmsExtension, ext.smsAddr);
    c.SetText(ctl::kMmsExtension, ext.mmsAddr);
    c.SetText(ctl::kClientNumber, ext.clientNo);
    m_accounts->Start();
    // Reads the backup accounts from m_accounts, so it must follow the construction above.
    FillBackupEdits();
    // Unsubscribe replies: the switch and the words ("/" between them), as sysconfig.ini holds
    // them.
    const ConfigStore& config = *m_dlg.Config();
    c.SetCheck(ctl::kUnsubscribeEnabled, config.ReadUnsubscribeEnabled() ? 1 : 0);
    c.SetText(ctl::kUnsubscribeWords, config.ReadUnsubscribeWords());
}

namespace {
// The three edits of each backup account, in the order account, password, extension.
constexpr int kBackupSmsEdits[] = {ctl::kBackupSmsAccount, ctl::kBackupSmsPassword,
                                   ctl::kBackupSmsExtension};
constexpr int kBackupMmsEdits[] = {ctl::kBackupMmsAccount, ctl::kBackupMmsPassword,
                                   ctl::kBackupMmsExtension};
// Indexed by the same slot as the two edit tables, so slot 1 pairs each password edit with
// BackupAccount::kPasswordBytes.
constexpr std::size_t kBackupLimits[] = {BackupAccount::kAccountBytes,
                                         BackupAccount::kPasswordBytes, BackupAccount::kExtBytes};

// Slot 0 is the account, 1 the password, and any other slot the extension. Callers pass only 0 to
// 2.
std::string* FieldOf(BackupAccount& account, int slot) {
    return slot == 0 ? &account.account : slot == 1 ? &account.password : &account.ext;
}
}  // namespace

// For the SMS backup and then the MMS backup, it copies the account from m_accounts. For slots 0
// to 2 it then sets each edit's limit and text from the matching field.
void SystemPage::FillBackupEdits() {
    ControlSet& c = m_dlg.Controls();
    for (bool sms : {true, false}) {
        BackupAccount account = sms ? m_accounts->BackupSms() : m_accounts->BackupMms();
        const int* edits = sms ? kBackupSmsEdits : kBackupMmsEdits;
        for (int slot = 0; slot < 3; ++slot) {
            c.Edit(edits[slot]).maxChars = kBackupLimits[slot];
            c.SetText(edits[slot], *FieldOf(account, slot));
        }
    }
}

// Searches both tables for id. On a match it reads the current backup, replaces only that slot's
// field with the edit's text, and hands the whole account back. Example: kBackupMmsPassword gives
// sms false and slot 1, so only the MMS password changes and the stored account and extension are
// kept. Once the id matched it returns true, stored or not, so the caller never treats a backup
// edit as a main account edit.
bool SystemPage::CommitBackup(int id) {
    for (bool sms : {true, false}) {
        const int* edits = sms ? kBackupSmsEdits : kBackupMmsEdits;
        for (int slot = 0; slot < 3; ++slot) {
            if (edits[slot] != id) continue;
            BackupAccount account = sms ? m_accounts->BackupSms() : m_accounts->BackupMms();
            *FieldOf(account, slot) = m_dlg.Controls().Text(id);
            const bool stored =
                sms ? m_accounts->ChangeBackupSms(account) : m_accounts->ChangeBackupMms(account);
            // Not stored: the next start would go without it, so the user is told now.
            if (!stored)
                m_dlg.GetUi().MessageBox("创建系统文件失败，请用管理员权限运行该程序！",
                                         MsgButtons::Ok, MsgIcon::None);
            return true;
        }
    }
    return false;
}

void SystemPage::OnStartBalances() {
    // Only SMS channel 0 gets a key prepared here, and nothing happens when OnLoggedIn never ran.
    if (m_accounts && m_accounts->SmsChannel() == 0)
        m_accounts->PrepareSDKKey(m_dlg.Session()->User().record.smsPassword);
}

void SystemPage::OnCommand(std::string_view command, std::string_view) {
    if (!m_accounts) return;
    // Both dialogs end in calls to the providers' adapters (the SDK channel's forwarding
    // registration among them).
    if (command == "IDF_SETPROXY") {
        // Raises the dialog's busy count for the whole dialog call. When the last scope ends, a
        // reply poll held in the meantime is posted again.
        const CTarvexDlg::BusyScope busy(m_dlg);
        m_accounts->SetProxy();
    } else if (command == "IDF_SETSMSREPLY") {
        const CTarvexDlg::BusyScope busy(m_dlg);
        m_accounts->SetReplyForwarding();
    }
}

void SystemPage::CommitMaxMmsSize() {
    // Example: with 50 stored, an entry of 250 puts 50 back in the edit. The configuration is
    // written with the kept value even when the entry was refused.
    const int value = LeadingInt(m_dlg.Controls().Text(ctl::kMaxMmsSize));
    // Out of range: the edit shows the previous maximum again.
    SetMaxMmsSize(value >= 1 && value <= 100 ? value : m_maxMmsSize);
    m_dlg.Config()->WriteFileSize(m_maxMmsSize);
}

// The unsubscribe switch and words are handled first and stored at once. For every other control
// only a loss of focus counts. The MMS size, extension and client-number edits go to ConfigStore
// without m_accounts. The backup and main account edits go through m_accounts and are skipped
// before login.
void SystemPage::OnControlEvent(const ControlEvent& event) {
    ConfigStore& config = *m_dlg.Config();
    // Unsubscribe replies: stored the moment they change; what the file holds is shown again,
    // so a setting that could not be stored is never shown as if it were.
    const bool unsubscribeSwitch =
        event.id == ctl::kUnsubscribeEnabled && event.type == ControlEvent::Type::Clicked;
    const bool unsubscribeWords =
        event.id == ctl::kUnsubscribeWords && event.type == ControlEvent::Type::FocusLost;
    if (unsubscribeSwitch || unsubscribeWords) {
        ControlSet& c = m_dlg.Controls();
        const bool stored =
            unsubscribeSwitch
                ? config.WriteUnsubscribeEnabled(c.Check(ctl::kUnsubscribeEnabled) != 0)
                : config.WriteUnsubscribeWords(c.Text(ctl::kUnsubscribeWords));
        if (!stored)
            m_dlg.GetUi().MessageBox("创建系统文件失败，请用管理员权限运行该程序！", MsgButtons::Ok,
                                     MsgIcon::None);
        c.SetCheck(ctl::kUnsubscribeEnabled, config.ReadUnsubscribeEnabled() ? 1 : 0);
        c.SetText(ctl::kUnsubscribeWords, config.ReadUnsubscribeWords());
        return;
    }
    if (event.type != ControlEvent::Type::FocusLost) return;
    // Read once and used by both switches below.
    const std::string& text = m_dlg.Controls().Text(event.id);
    switch (event.id) {
        case ctl::kMaxMmsSize:
            CommitMaxMmsSize();
            break;
        case ctl::kSmsExtension:
            config.WriteSmsAddr(text);
            break;
        case ctl::kMmsExtension:
            config.WriteMmsAddr(text);
            break;
        case ctl::kClientNumber:
            config.WriteClientNo(text);
            break;
        default:
            break;
    }
    // CommitBackup runs on every loss of focus, including the edits already written above. It
    // matches only the six backup ids, so those other edits reach the second switch and match no
    // case there.
    if (!m_accounts || CommitBackup(event.id)) return;
    switch (event.id) {
        case ctl::kSmsAccount:
            m_accounts->ChangeSMSAccount(text);
            break;
        case ctl::kSmsPassword:
            m_accounts->ChangeSMSPassword(text);
            break;
        case ctl::kMmsAccount:
            m_accounts->ChangeMMSAccount(text);
            break;
        case ctl::kMmsPassword:
            m_accounts->ChangeMMSPassword(text);
            break;
        default:
            break;
    }
}

}  // namespace mervane
