/*
 * Tests the system page: account and password edits, proxy settings, reply forwarding, backup
 * accounts and unsubscribe settings, along with the parsing and enciphering helpers they rely on.
 * The fixture plugs FakeChannels and FakeBalances into the dialog's system page before
 * OnInitDialog, so every adapter call is recorded and each balance query answers as the test says.
 * Edits are made the way a user makes them: Type puts the text into the control, then sends a
 * focus-lost event, which is when the page acts on it. Results are read back the way the next
 * start reads them: the user record through UserStore with the stored key, and Userlogin.ini,
 * Backup.ini and sysconfig.ini as raw text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "shell/backup_accounts.h"
#include "shell/channel_account.h"
#include "shell/control_ids.h"
#include "shell/proxy_secret.h"
#include "shell/tarvex_dlg.h"
#include "shell/user_store.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

// The adapters as the account settings see them: answers set by the test, calls recorded.
struct FakeChannels : AccountChannels {
    // Whether ApplySmsProxy accepts the settings; combined with mmsTakesProxy it picks which
    // message the proxy dialog shows.
    bool smsTakesProxy = true;
    bool mmsTakesProxy = true;
    // Returned by both forwarding calls; 1 counts as success and any other code is shown through
    // SdkErrorText.
    int sdkCode = 1;
    std::vector<std::string> calls;

    bool ApplySmsProxy(int channel, const ProxySettings& p) override {
        // Each call is recorded as text, so tests compare order and arguments with plain strings.
        calls.push_back("sms-proxy " + std::to_string(channel) + " " + p.address + ":" + p.port);
        return smsTakesProxy;
    }
    bool ApplyMmsProxy(int channel, const ProxySettings& p) override {
        calls.push_back("mms-proxy " + std::to_string(channel) + " " + p.address + ":" + p.port);
        return mmsTakesProxy;
    }
    int RegistryTransfer(const std::string& serial, const std::string& mobiles) override {
        calls.push_back("register " + serial + " " + mobiles);
        return sdkCode;
    }
    int CancelTransfer(const std::string& serial) override {
        calls.push_back("cancel " + serial);
        return sdkCode;
    }
    // SetKey is recorded but always reports success.
    int SetKey(const std::string& key) override {
        calls.push_back("key " + key);
        return 1;
    }
    // Gives each code a predictable text, so tests can expect "code 14" as the message.
    std::string SdkErrorText(int code) const override { return "code " + std::to_string(code); }
};

struct FakeBalances : BalanceQueries {
    bool confirms = true;
    int sms = 0;
    int mms = 0;
    // Counts the query, then answers with confirms; the comma operator makes the count happen
    // before the return.
    bool QuerySMSBalance(bool) override { return ++sms, confirms; }
    bool QueryMMSBalance(bool) override { return ++mms, confirms; }
};

class SystemPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The adapters must be set before OnInitDialog, because start-up already hands the stored
        // proxy to them.
        dlg.System().SetChannels(&channels);
        dlg.System().SetBalances(&balances);
        ui.Register("gus", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        // Start-up calls are cleared, so tests see only the calls their own actions cause.
        channels.calls.clear();
    }
    void Type(int id, const std::string& text) {
        dlg.Controls().InputText(id, text);
        // The page acts on an edit only when focus leaves it, so every typed value is followed by
        // that event.
        dlg.OnControlEvent({ControlEvent::Type::FocusLost, id});
    }
    // The user's record as the next start reads it.
    UserRecord Stored() const {
        // Uses the same key file start-up created, so a record that reads back here is one the
        // next start would accept.
        const auto key = LoadOrCreateUserKey(folder.File("Parameter/User.key"));
        UserStore store(folder.File("Parameter/User.bin"), *key);
        CurrentUser user;
        // Logs in as the fixture's user with the password registered in SetUp.
        EXPECT_TRUE(store.CheckPassword(store.FindUser("gus"), "1", user));
        return user.record;
    }
    std::string UserLogin() const { return folder.Read("Parameter/Userlogin.ini"); }
    void Proxy(const std::string& address, const std::string& port, const std::string& user,
               const std::string& password) {
        // The script fills the form and answers OK the next time the proxy dialog opens.
        ui.proxyScript.push_back([=](ProxyForm& f) {
            f = {address, port, user, password};
            return true;
        });
        dlg.OnMovieCommand("IDF_SETPROXY", "");
    }

    ProgramFolder folder;
    ScriptedUi ui;
    FakeChannels channels;
    FakeBalances balances;
    // Declared last so the folder and the ui it uses are built before it.
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
};

// Each case gives the channel, bare name and extra field expected from one account name. In the
// cases shown, a prefix "Cnn-" gives channel nn-1 (so "C03-" would give 2), SMS names split off a
// middle part as the extra field, MMS names keep it in the bare name and only C02 gets a channel,
// the last backslash part is dropped, and C16 is not taken as a prefix at all.
TEST(ChannelAccount, PrefixesExtraFieldsAndBareNames) {
    struct Case {
        const char* name;
        AccountKind kind;
        int channel;
        const char* bare;
        const char* extra;
    };
    const Case cases[] = {
        {"acct", AccountKind::Sms, 0, "acct", ""},
        {"C01-acct", AccountKind::Sms, 0, "acct", ""},
        {"C02-corp-acct", AccountKind::Mms, 1, "acct", "corp"},
        {"C05-acct\\tail\\more", AccountKind::Sms, 4, "acct\\tail", ""},
        {"C08-svc-acct", AccountKind::Sms, 7, "acct", "svc"},
        {"C08-svc-acct", AccountKind::Mms, 0, "svc-acct", ""},
        {"C04-[sid]-acct", AccountKind::Sms, 3, "acct", "sid"},
        {"C04-[sid]-acct", AccountKind::Mms, 0, "[sid]-acct", ""},
        {"C12-a\\b", AccountKind::Sms, 11, "C12-a\\b", ""},
        {"C16-acct", AccountKind::Sms, 0, "C16-acct", ""},
    };
    for (const Case& c : cases) {
        const ChannelAccount a = ParseChannelAccount(c.name, c.kind);
        EXPECT_EQ(a.channel, c.channel) << c.name;
        EXPECT_EQ(a.bareName, c.bare) << c.name;
        EXPECT_EQ(a.extraField, c.extra) << c.name;
    }
}

TEST(ProxySecret, RoundTripsAndRefusesAnotherKey) {
    // Only the first bytes are set and the rest stay zero; the two keys differ, which is all the
    // test needs.
    std::array<std::uint8_t, 16> key{1, 2, 3};
    std::array<std::uint8_t, 16> other{9};
    const ProxySecret secret(key);
    for (const std::string& password :
         {std::string("p"), std::string("十五个字节密码!"), std::string(31, 'x')}) {
        // value() throws if enciphering gave no result, which fails the test.
        const std::string stored = secret.Encipher(password).value();
        EXPECT_TRUE(ProxySecret::IsEnciphered(stored)) << stored;
        // A fresh random block each time: equal passwords do not show as equal values.
        EXPECT_NE(secret.Encipher(password), stored);
        // The clear password must not appear anywhere inside the stored form.
        EXPECT_EQ(stored.find(password), std::string::npos);
        EXPECT_EQ(secret.Decipher(stored), password);
        // Deciphering with the wrong key gives no value rather than wrong text.
        EXPECT_EQ(ProxySecret(other).Decipher(stored), std::nullopt);
    }
    // An empty password stays empty instead of being enciphered.
    EXPECT_EQ(secret.Encipher(""), "");
    // Text without the enciphered form comes back unchanged, which lets old clear values still be
    // read.
    EXPECT_EQ(secret.Decipher("clear"), "clear");
}

TEST_F(SystemPageTest, UnchangedAccountSendsNoQuery) {
    // The edits start empty, so typing empty text is no change and must cause no query and no
    // adapter call.
    Type(ctl::kSmsAccount, "");
    Type(ctl::kMmsAccount, "");
    Type(ctl::kSmsPassword, "");
    EXPECT_EQ(balances.sms + balances.mms, 0);
    EXPECT_TRUE(channels.calls.empty());
}

TEST_F(SystemPageTest, SmsAccountIsStoredOnlyOnceConfirmed) {
    balances.confirms = false;
    // "C03-first" selects channel 2; the account is used at once but is kept out of the user
    // record while the balance query refuses it.
    Type(ctl::kSmsAccount, "C03-first");
    EXPECT_EQ(balances.sms, 1);
    EXPECT_EQ(dlg.System().Accounts()->SmsChannel(), 2);
    EXPECT_EQ(Stored().smsAccount, "");

    balances.confirms = true;
    Type(ctl::kSmsAccount, "C03-second");
    // Once the query confirms, both the account and its confirmed flag are written.
    EXPECT_EQ(Stored().smsAccount, "C03-second");
    EXPECT_TRUE(Stored().smsConfirmed);
}

TEST_F(SystemPageTest, SmsPasswordOnTheSdkChannelBecomesItsKey) {
    // With no account typed, channel 0 is in use; there the password goes to SetKey and no balance
    // query is made.
    Type(ctl::kSmsPassword, "secret");
    EXPECT_EQ(channels.calls, std::vector<std::string>{"key secret"});
    EXPECT_EQ(balances.sms, 0);
    EXPECT_EQ(Stored().smsPassword, "secret");

    balances.confirms = false;
    Type(ctl::kSmsAccount, "C02-corp-acct");
    Type(ctl::kSmsPassword, "other");
    // On channel 1 each edit queries the balance: one for the account and one for the password,
    // and SetKey is not called again.
    EXPECT_EQ(balances.sms, 2);  // the account and the password on channel 1
    EXPECT_EQ(channels.calls.size(), 1u);
    // Written whatever the query said.
    EXPECT_EQ(Stored().smsPassword, "other");
    EXPECT_EQ(Stored().smsAccount, "C02-corp-acct");
}

TEST_F(SystemPageTest, MmsAccountJoinsTheRecordWhenConfirmed) {
    balances.confirms = false;
    // With the query refusing, both the account edit and the password edit still query.
    Type(ctl::kMmsAccount, "mms1");
    Type(ctl::kMmsPassword, "pw");
    EXPECT_EQ(balances.mms, 2);
    EXPECT_EQ(Stored().mmsAccount, "");

    balances.confirms = true;
    // Only the password changed, yet a confirming query also stores the account typed before.
    Type(ctl::kMmsPassword, "pw2");
    EXPECT_EQ(Stored().mmsAccount, "mms1");
    EXPECT_EQ(Stored().mmsPassword, "pw2");
    EXPECT_TRUE(Stored().mmsConfirmed);
}

TEST_F(SystemPageTest, ProxyMessagesAndWhatIsStored) {
    struct Case {
        bool mms, sms;
        const char* message;
        bool stored;
    };
    const Case cases[] = {
        {false, false, "设置失败！", false},
        {true, false, "彩信代理设置成功，短信代理设置失败！", true},
        {false, true, "短信代理设置成功，彩信代理设置失败！", true},
        {true, true, "设置成功！", true},
    };
    // Each case uses the next port, 8001 to 8004, so the file check only matches the value written
    // by that case.
    int port = 8000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        channels.mmsTakesProxy = c.mms;
        channels.smsTakesProxy = c.sms;
        ui.messages.clear();
        const std::string p = std::to_string(++port);
        Proxy("10.0.0.1", p, "u", "pw");
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
        // The settings are stored when at least one adapter accepts them, and not when both
        // refuse.
        EXPECT_EQ(UserLogin().find("端口=" + p) != std::string::npos, c.stored);
    }
    // The first call of the first case shows the MMS adapter is applied before the SMS one.
    EXPECT_EQ(channels.calls.front(), "mms-proxy 0 10.0.0.1:8001");
    // The dialog opens with the stored values, the password deciphered.
    ui.proxyScript.push_back([](ProxyForm&) { return false; });
    dlg.OnMovieCommand("IDF_SETPROXY", "");
    const ProxyForm& shown = ui.proxyShown.back();
    // The dialog shows the last settings that were stored, from the fourth case, with the password
    // in clear.
    EXPECT_EQ(shown.address + " " + shown.port + " " + shown.user + " " + shown.password,
              "10.0.0.1 8004 u pw");
}

TEST_F(SystemPageTest, ProxyPasswordIsNeverStoredInClear) {
    Proxy("proxy.example", "3128", "ops", "hunter2");
    const std::string file = UserLogin();
    EXPECT_EQ(file.find("hunter2"), std::string::npos);
    // The password line must carry the enciphered form, right after the user name in the same
    // section.
    const std::size_t at = file.find("[网络参数]\r\n用户名=ops\r\n密码=DES3:");
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_NE(file.find("\r\nIP地址=proxy.example\r\n端口=3128\r\n", at), std::string::npos);
    const auto perms =
        std::filesystem::status(folder.File("Parameter/Userlogin.ini")).permissions();
    // The file holding the proxy password may be read and written by its owner only.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ProxyAtRest, ClearPasswordOfAnOldFileIsReadAndRewrittenEnciphered) {
    ProgramFolder folder;
    // A file with a clear password, written before the dialog starts.
    folder.Write("Parameter/Userlogin.ini",
                 "[网络参数]\r\nIP地址=10.1.1.1\r\n端口=80\r\n用户名=old\r\n密码=plain\r\n");
    ScriptedUi ui;
    FakeChannels channels;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    dlg.System().SetChannels(&channels);
    ui.Register("gus", "1", "1");
    ASSERT_TRUE(dlg.OnInitDialog());
    // The clear value is read as it is, since Decipher passes text through when it is not
    // enciphered.
    EXPECT_EQ(dlg.System().Accounts()->Proxy().password, "plain");
    // Handed to the adapters at the start.
    EXPECT_EQ(channels.calls,
              (std::vector<std::string>{"mms-proxy 0 10.1.1.1:80", "sms-proxy 0 10.1.1.1:80"}));
    const std::string file = folder.Read("Parameter/Userlogin.ini");
    EXPECT_EQ(file.find("plain"), std::string::npos);
    // Start-up rewrites the file with the password enciphered.
    EXPECT_NE(file.find("密码=DES3:"), std::string::npos);
}

TEST_F(SystemPageTest, ForwardingStoresTheNumbersInOrderAndEmptiesTheRest) {
    folder.Write("Parameter/Userlogin.ini",
                 "[回复转移]\r\n手机1=111\r\n手机2=222\r\n手机3=333\r\n");
    // "C01-serial" gives the bare name "serial", which is what the register call is expected to
    // send.
    Type(ctl::kSmsAccount, "C01-serial");
    ui.forwardScript.push_back([](ForwardForm& f) {
        EXPECT_EQ(f.numbers[2], "333");
        // Empty entries are skipped and the rest keep their order: "13800000002,13800000005".
        f.numbers = {"", "13800000002", "", "", "13800000005"};
        return ForwardChoice::Register;
    });
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    EXPECT_EQ(channels.calls.back(), "register serial 13800000002,13800000005");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"短信回复转移设置成功！"});
    // The third number, removed by the user, does not come back.
    EXPECT_NE(
        UserLogin().find("[回复转移]\r\n手机1=13800000002\r\n手机2=13800000005\r\n手机3=\r\n"),
        std::string::npos);
}

TEST_F(SystemPageTest, ForwardingFailuresShowTheSdkTextAndStoreNothing) {
    // Any code other than 1 is a failure; both Register and Cancel show the text the adapter gives
    // for it.
    channels.sdkCode = 14;
    ui.forwardScript.push_back([](ForwardForm& f) {
        f.numbers[0] = "139";
        return ForwardChoice::Register;
    });
    ui.forwardScript.push_back([](ForwardForm&) { return ForwardChoice::Cancel; });
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"code 14", "code 14"}));
    // Passes if the file was never made, or if it was made but does not hold the number.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/Userlogin.ini")) &&
                 UserLogin().find("139") != std::string::npos);

    channels.sdkCode = 1;
    ui.forwardScript.push_back([](ForwardForm&) { return ForwardChoice::Cancel; });
    // Exit neither calls the adapter nor shows a message, so three messages remain: two failures
    // and one cancel.
    ui.forwardScript.push_back([](ForwardForm&) { return ForwardChoice::Exit; });
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    EXPECT_EQ(ui.messages.back(), "短信回复转移注销成功！");
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(SystemPageTest, ForwardingListLongerThanTheSdkFieldIsRefusedNotCut) {
    // Ten numbers of 20 digits: 209 bytes joined.
    ui.forwardScript.push_back([](ForwardForm& f) {
        // The numbers are joined with commas: 10 × 20 + 9 = 209 bytes, over the 199-byte limit.
        for (std::string& n : f.numbers) n = std::string(20, '1');
        return ForwardChoice::Register;
    });
    // The dialog comes back with the numbers as typed; shortened to 199 bytes exactly, they go.
    ui.forwardScript.push_back([](ForwardForm& f) {
        EXPECT_EQ(f.numbers[9], std::string(20, '1'));
        // 99 + 1 comma + 99 = 199 bytes, exactly at the limit, so this list is sent.
        f.numbers = {std::string(99, '1'), std::string(99, '2')};
        return ForwardChoice::Register;
    });
    dlg.OnMovieCommand("IDF_SETSMSREPLY", "");
    // A refused list reopens the dialog with the numbers unchanged instead of cutting them.
    EXPECT_EQ(ui.forwardShown.size(), 2u);
    // Only the second list reached the adapter.
    EXPECT_EQ(channels.calls.size(), 1u);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"转移号码太多：所有号码连同分隔的逗号不能超过199个字符！",
                                        "短信回复转移设置成功！"}));
}

// Backup accounts: the edits store at once, with no balance query and no change to User.bin.
TEST_F(SystemPageTest, BackupAccountEditsAreStoredWhenLeftAndFilledAtTheNextStart) {
    const std::string userBin = folder.Read("Parameter/User.bin");
    // The edit is already empty, so nothing changes and no file is created.
    Type(ctl::kBackupSmsAccount, "");  // unchanged: nothing is written
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/Backup.ini")));
    Type(ctl::kBackupSmsAccount, "C03-acct");
    Type(ctl::kBackupSmsPassword, "bpw");
    Type(ctl::kBackupSmsExtension, "12");
    Type(ctl::kBackupMmsAccount, "C02-corp-m");
    Type(ctl::kBackupMmsPassword, "mpw");
    const BackupAccount sms{"C03-acct", "bpw", "12"};
    // The MMS extension was never typed, so it stays empty.
    const BackupAccount mms{"C02-corp-m", "mpw", ""};
    EXPECT_EQ(dlg.System().Accounts()->BackupSms(), sms);
    EXPECT_EQ(dlg.System().Accounts()->BackupMms(), mms);
    EXPECT_EQ(balances.sms + balances.mms, 0);
    EXPECT_TRUE(ui.messages.empty());
    // Backup edits leave the user file byte for byte unchanged.
    EXPECT_EQ(folder.Read("Parameter/User.bin"), userBin);

    // The backup file is read with a secret built from the same user key.
    ProxySecret secret(*LoadOrCreateUserKey(folder.File("Parameter/User.key")));
    BackupAccounts stored(folder.File("Parameter"), secret);
    stored.Load("gus");
    EXPECT_EQ(stored.Sms(), sms);
    EXPECT_EQ(stored.Mms(), mms);
    // The backup password is stored enciphered, not in clear.
    EXPECT_EQ(folder.Read("Parameter/Backup.ini").find("bpw"), std::string::npos);

    ScriptedUi ui2;
    // Logging in instead of registering shows the values are loaded from the file at start.
    ui2.Login("gus", "1");
    CTarvexDlg next{ui2, folder.ExecutablePath(), folder.MovieChecksum()};
    ASSERT_TRUE(next.OnInitDialog());
    EXPECT_EQ(next.Controls().Text(ctl::kBackupSmsAccount), "C03-acct");
    EXPECT_EQ(next.Controls().Text(ctl::kBackupSmsPassword), "bpw");
    EXPECT_EQ(next.Controls().Text(ctl::kBackupSmsExtension), "12");
    EXPECT_EQ(next.Controls().Text(ctl::kBackupMmsAccount), "C02-corp-m");
    // The MMS extension edit is limited to 8 characters.
    EXPECT_EQ(next.Controls().Edit(ctl::kBackupMmsExtension).maxChars, 8u);
    EXPECT_EQ(next.System().Accounts()->BackupMms(), mms);
}

TEST_F(SystemPageTest, UnsubscribeSwitchAndWordsAreStoredInSysconfig) {
    // With no settings file yet, the switch is on and the words are the default list.
    EXPECT_EQ(dlg.Controls().Check(ctl::kUnsubscribeEnabled), 1);
    EXPECT_EQ(dlg.Controls().Text(ctl::kUnsubscribeWords), "TD/T/退订/取消/退出");
    dlg.Controls().InputCheck(ctl::kUnsubscribeEnabled, 0);
    // A checkbox change is acted on when it is clicked, not when focus is lost.
    dlg.OnControlEvent({ControlEvent::Type::Clicked, ctl::kUnsubscribeEnabled});
    Type(ctl::kUnsubscribeWords, "TD/退订/QX");
    ConfigStore config(folder.File("Parameter"));
    EXPECT_FALSE(config.ReadUnsubscribeEnabled());
    EXPECT_EQ(config.ReadUnsubscribeWords(), "TD/退订/QX");
    // Both values are written into the same section of sysconfig.ini.
    EXPECT_NE(folder.Read("Parameter/sysconfig.ini").find("[退订]"), std::string::npos);
}

TEST_F(SystemPageTest, BackupAccountThatCannotBeStoredIsToldAndNotKept) {
    // A folder where the file should be: every write fails.
    std::filesystem::create_directories(folder.File("Parameter/Backup.ini"));
    Type(ctl::kBackupSmsAccount, "C03-acct");
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"创建系统文件失败，请用管理员权限运行该程序！"});
    // When the write fails, the page tells the user and does not keep the account in memory
    // either.
    EXPECT_FALSE(dlg.System().Accounts()->BackupSms().IsSet());
}

}  // namespace
}  // namespace mervane
