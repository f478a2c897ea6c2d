/*
 * Implements the three "account" subcommands. "show" prints the user's accounts, channels,
 * extension numbers, proxy and backup accounts. "set" applies the given options through the
 * account settings, then prints the same listing plus the confirmation flags, any balances and any
 * queued messages. "balance" queries one kind or both. Each run opens its own AccountContext,
 * which logs the user in, and each check function judges the options before its run. Text is
 * converted from UTF-8 on the console to GBK in the settings, and passwords enter only through
 * files and are printed only as "set" or "none".
 */
#include "cli/account_commands.h"

#include <fstream>

#include "cli/account_context.h"
#include "common/gbk.h"
#include "shell/channel_account.h"

namespace mervane::cli {

namespace {

void PrintAccounts(Invocation& invocation, AccountContext& context) {
    const UserRecord& record = context.Record();
    AccountSettings& accounts = context.Accounts();
    const ExtensionChannel ext = context.Config().ReadExtensionChannel();
    const ProxySettings& proxy = accounts.Proxy();
    invocation.Print("sms-account", gbk::ToUtf8(record.smsAccount));
    invocation.Print("sms-channel", std::to_string(accounts.SmsChannel()));
    invocation.Print("mms-account", gbk::ToUtf8(record.mmsAccount));
    // The MMS channel is not read from the settings as the SMS one is: it is parsed out of the
    // stored MMS account text.
    invocation.Print(
        "mms-channel",
        std::to_string(ParseChannelAccount(record.mmsAccount, AccountKind::Mms).channel));
    invocation.Print("sms-ext", gbk::ToUtf8(ext.smsAddr));
    invocation.Print("mms-ext", gbk::ToUtf8(ext.mmsAddr));
    // Address and port are joined before conversion, and "none" is printed whenever the address is
    // empty, whatever the port holds.
    invocation.Print("proxy", proxy.address.empty()
                                  ? std::string("none")
                                  : gbk::ToUtf8(proxy.address + ":" + proxy.port));
    invocation.Print("proxy-password", proxy.password.empty() ? "none" : "set");
    // The same three lines are printed for each backup kind, for example "backup-sms-account",
    // "backup-sms-ext" and "backup-sms-password".
    for (const auto& [kind, backup] :
         {std::pair{"sms", &context.BackupSms()}, std::pair{"mms", &context.BackupMms()}}) {
        const std::string prefix = std::string("backup-") + kind;
        invocation.Print(prefix + "-account", gbk::ToUtf8(backup->account));
        invocation.Print(prefix + "-ext", gbk::ToUtf8(backup->ext));
        invocation.Print(prefix + "-password", backup->password.empty() ? "none" : "set");
    }
}

// The backup account of one kind with the options given applied; false when the command
// line names none of its three options.
bool TypedBackup(Invocation& invocation, const char* kind, const BackupAccount& held,
                 const std::optional<std::string>& password, BackupAccount& typed) {
    const std::string prefix = std::string("--backup-") + kind;
    // Starting from the held account keeps every field the command line leaves out at its stored
    // value, and a given password file alone already counts as a change.
    typed = held;
    bool any = password.has_value();
    if (password) typed.password = gbk::FromUtf8(*password);
    if (invocation.Has(prefix + "-account")) {
        typed.account = gbk::FromUtf8(invocation.Value(prefix + "-account"));
        any = true;
    }
    if (invocation.Has(prefix + "-ext")) {
        typed.ext = gbk::FromUtf8(invocation.Value(prefix + "-ext"));
        any = true;
    }
    return any;
}

int RunShow(Invocation& invocation) {
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    // OpenForCommand has already printed the reason, so its exit code (usage or refused) is passed
    // on unchanged.
    if (!context) return exitCode;
    PrintAccounts(invocation, *context);
    return kExitDone;
}

// The option's file read into a password; false (with the error printed) when unreadable.
bool SecretOption(Invocation& invocation, const char* option, std::optional<std::string>& value) {
    // An absent option is not an error: the value stays nullopt and the caller goes on.
    if (!invocation.Has(option)) return true;
    value = ReadFirstLine(invocation.Value(option));
    if (!value)
        invocation.Error(std::string("cannot read ") + option + " " + invocation.Value(option));
    return value.has_value();
}

int RunSet(Invocation& invocation) {
    std::optional<std::string> smsPassword;
    std::optional<std::string> mmsPassword;
    std::optional<std::string> backupSmsPassword;
    std::optional<std::string> backupMmsPassword;
    // All four files are read before the login, so an unreadable file refuses the command before
    // any setting is touched; the short-circuit stops at the first failure, so only that error is
    // printed.
    if (!SecretOption(invocation, "--sms-password-file", smsPassword) ||
        !SecretOption(invocation, "--mms-password-file", mmsPassword) ||
        !SecretOption(invocation, "--backup-sms-password-file", backupSmsPassword) ||
        !SecretOption(invocation, "--backup-mms-password-file", backupMmsPassword))
        return kExitRefused;
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    AccountSettings& accounts = context->Accounts();
    ConfigStore& config = context->Config();

    // Each as if the user had left the page's edit. The SMS password goes first, so that the
    // query of a new account already has it (an unchanged account is never queried again).
    bool written = true;
    // The call comes before "&& written" so every change is attempted even after an earlier one
    // failed, and written ends false if any of them failed.
    if (smsPassword) written = accounts.ChangeSMSPassword(gbk::FromUtf8(*smsPassword)) && written;
    if (invocation.Has("--sms-account"))
        written =
            accounts.ChangeSMSAccount(gbk::FromUtf8(invocation.Value("--sms-account"))) && written;
    if (invocation.Has("--mms-account"))
        written =
            accounts.ChangeMMSAccount(gbk::FromUtf8(invocation.Value("--mms-account"))) && written;
    if (mmsPassword) written = accounts.ChangeMMSPassword(gbk::FromUtf8(*mmsPassword)) && written;
    // Only the account settings' changes feed written; these configuration writes are not counted.
    if (invocation.Has("--sms-ext"))
        config.WriteSmsAddr(gbk::FromUtf8(invocation.Value("--sms-ext")));
    if (invocation.Has("--mms-ext"))
        config.WriteMmsAddr(gbk::FromUtf8(invocation.Value("--mms-ext")));
    if (invocation.Has("--client-no"))
        config.WriteClientNo(gbk::FromUtf8(invocation.Value("--client-no")));
    // One variable serves both kinds, because TypedBackup first overwrites it with the held
    // account, so SMS values never carry over into the MMS backup.
    BackupAccount backup;
    if (TypedBackup(invocation, "sms", accounts.BackupSms(), backupSmsPassword, backup))
        written = accounts.ChangeBackupSms(backup) && written;
    if (TypedBackup(invocation, "mms", accounts.BackupMms(), backupMmsPassword, backup))
        written = accounts.ChangeBackupMms(backup) && written;
    // A single error covers any failed change, and nothing is printed in that case.
    if (!written)
        return invocation.Error(gbk::ToUtf8("创建系统文件失败，请用管理员权限运行该程序！"));

    PrintAccounts(invocation, *context);
    const UserRecord& record = context->Record();
    invocation.Print("sms-confirmed", record.smsConfirmed ? "yes" : "no");
    // MMS counts as confirmed only while the confirmed record names the account now in the
    // settings, so a newly set MMS account that no query has confirmed prints "no".
    invocation.Print(
        "mms-confirmed",
        record.mmsConfirmed && record.mmsAccount == accounts.MmsAccount() ? "yes" : "no");
    // Balances appear only when a change during this run led to a query that answered, since the
    // context keeps the last result of each kind.
    if (auto balance = context->SmsBalance())
        invocation.Print("sms-balance", std::to_string(*balance));
    if (auto balance = context->MmsBalance())
        invocation.Print("mms-balance", std::to_string(*balance));
    // The texts the settings would have shown in message boxes are relayed after the listing.
    for (const std::string& message : context->Messages()) invocation.Message(message);
    return kExitDone;
}

// The page's limits on the extension numbers, checked before anything is touched.
std::string CheckSet(const Invocation& invocation) {
    // At least one of the options "set" takes must be present, or there is nothing to do.
    const char* options[] = {"--sms-account",
                             "--sms-password-file",
                             "--mms-account",
                             "--mms-password-file",
                             "--sms-ext",
                             "--mms-ext",
                             "--client-no",
                             "--backup-sms-account",
                             "--backup-sms-password-file",
                             "--backup-sms-ext",
                             "--backup-mms-account",
                             "--backup-mms-password-file",
                             "--backup-mms-ext"};
    bool any = false;
    for (const char* option : options) any = any || invocation.Has(option);
    if (!any) return "nothing to set";
    // Length is counted in GBK bytes after conversion, so "12345678" passes, four Chinese
    // characters (8 bytes) pass, and five (10 bytes) are refused.
    for (const char* option :
         {"--sms-ext", "--mms-ext", "--client-no", "--backup-sms-ext", "--backup-mms-ext"})
        if (invocation.Has(option) && gbk::FromUtf8(invocation.Value(option)).size() > 8)
            return std::string(option) + " takes at most 8 characters";
    return {};
}

// The balances of the user's accounts, counted in messages, with each account's status.
int RunBalance(Invocation& invocation) {
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    // Without --kind both kinds are queried.
    const std::string kind = invocation.Value("--kind", "all");
    bool answered = true;
    // A failed query still prints a balance of 0 and the abnormal status, and it makes the whole
    // command end in an error.
    auto print = [&](const char* key, std::optional<std::int64_t> balance) {
        invocation.Print(std::string(key) + "-balance", std::to_string(balance.value_or(0)));
        invocation.Print(std::string(key) + "-status", gbk::ToUtf8(balance ? "正常" : "异常"));
        answered = answered && balance.has_value();
    };
    if (kind != "mms") {
        context->QuerySMSBalance(true);
        print("sms", context->SmsBalance());
    }
    if (kind != "sms") {
        context->QueryMMSBalance(true);
        print("mms", context->MmsBalance());
    }
    // Both kinds' lines are printed before the error, so a caller sees which kind failed.
    return answered ? kExitDone : invocation.Error(gbk::ToUtf8("查询余额失败！"));
}

std::string CheckBalance(const Invocation& invocation) {
    const std::string kind = invocation.Value("--kind", "all");
    // An empty result means the options pass; CheckSet keeps the same convention.
    return kind == "sms" || kind == "mms" || kind == "all" ? "" : "--kind is sms, mms or all";
}

}  // namespace

// Only "set" is marked as changing files; "show" takes no options and has no check.
CommandFamily AccountFamily() {
    CommandSpec balance;
    balance.name = "balance";
    balance.usage = "[--kind sms|mms|all]";
    balance.options = {{"--kind"}};
    balance.check = CheckBalance;
    balance.run = RunBalance;

    CommandSpec show;
    show.name = "show";
    show.run = RunShow;

    CommandSpec set;
    set.name = "set";
    set.usage =
        "[--sms-account A] [--sms-password-file F] [--mms-account A] [--mms-password-file F] "
        "[--sms-ext E] [--mms-ext E] [--client-no C] [--backup-sms-account A] "
        "[--backup-sms-password-file F] [--backup-sms-ext E] [--backup-mms-account A] "
        "[--backup-mms-password-file F] [--backup-mms-ext E]";
    set.options = {{"--sms-account"},
                   {"--sms-password-file"},
                   {"--mms-account"},
                   {"--mms-password-file"},
                   {"--sms-ext"},
                   {"--mms-ext"},
                   {"--client-no"},
                   {"--backup-sms-account"},
                   {"--backup-sms-password-file"},
                   {"--backup-sms-ext"},
                   {"--backup-mms-account"},
                   {"--backup-mms-password-file"},
                   {"--backup-mms-ext"}};
    set.changesFiles = true;
    set.check = CheckSet;
    set.run = RunSet;
    return {"account", "the user's provider accounts, their balances and extension numbers",
            {show, set, balance}};
}

}  // namespace mervane::cli
