/*
 * Drives the account and settings commands through RunCommandLine against a sandbox that serves
 * both the SDK protocol and the SOAP services. SetUp registers the provider accounts, writes
 * providers.ini from the running sandbox, copies the SDK library into the home folder, creates
 * user ann, and writes one-line secret files. Run puts the home, user and password-file options in
 * front of each command and clears the captured streams first. The tests check exit codes (0 done,
 * 1 refused, 2 usage), printed lines, the sandbox's state, and that no secret appears in the
 * output or in the stored ini files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "channels/esapi_proxy.h"
#include "cli/command_family.h"
#include "common/gbk.h"
#include "sandbox/eucp_provider.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"
#include "shell/user_store.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

// What "account show" ends with for a user without backup accounts.
const std::string kNoBackup =
    "backup-sms-account: \nbackup-sms-ext: \nbackup-sms-password: none\n"
    "backup-mms-account: \nbackup-mms-ext: \nbackup-mms-password: none\n";

// A program folder with the SDK library, providers.ini pointing at the sandbox (the SDK's
// server and the SOAP services), and one registered user "ann" with the password "pw".
class AccountCommandsTest : public ::testing::Test {
protected:
    // An ASSERT failing in SetUp ends the test, so no command runs against a sandbox that did not
    // start.
    void SetUp() override {
        sandbox::AddSoapServices(m_sandbox);
        sandbox::AddEucp(m_sandbox);
        m_sandbox.AddAccount(sandbox::kEucpProvider, {"sdk1", "key1", "", 10});
        m_sandbox.AddAccount(sandbox::kSoapEmay, {"mms1", "mpw", "", 10});
        ASSERT_TRUE(m_sandbox.Start());

        m_folder.Write("Parameter/providers.ini", m_sandbox.ProvidersIni());
        // The SDK library is copied from a path fixed at build time into the home folder, under
        // the name the proxy loads.
        fs::copy_file(MERVANE_EUCP_LIBRARY, m_home / ESAPI_Proxy::kLibraryName);

        UserRecord user;
        user.name = "ann";
        user.password = "pw";
        ASSERT_TRUE(m_folder.AddUser(user));  // and her password in login.pw
        Secret("sms.pw", "key1");
        Secret("mms.pw", "mpw");
        Secret("proxy.pw", "hunter2");
        Secret("wrong.pw", "nope");
    }
    void TearDown() override { m_sandbox.Stop(); }
    // Each secret ends in a newline, yet the set command accepts "key1\n" as key1, so the reader
    // must drop it.
    void Secret(const std::string& name, const std::string& text) {
        std::ofstream(m_home / name, std::ios::binary) << text << "\n";
    }
    std::string File(const std::string& name) const { return (m_home / name).string(); }
    // An empty passwordFile leaves --password-file out entirely. The streams are cleared so every
    // check sees only this run's output.
    int Run(std::vector<std::string> command, const std::string& passwordFile = "login.pw") {
        std::vector<std::string> args = {"--home", m_home.string(), "--user", "ann"};
        if (!passwordFile.empty()) {
            args.push_back("--password-file");
            args.push_back(File(passwordFile));
        }
        args.insert(args.end(), command.begin(), command.end());
        m_out.str("");
        m_err.str("");
        return RunCommandLine(args, m_home, m_out, m_err);
    }
    // Reads the stored user ini as raw bytes, so a leaked secret would be found in any form the
    // file holds it.
    std::string UserLogin() const {
        std::ifstream in(m_home / "Parameter" / "Userlogin.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    sandbox::SandboxServer m_sandbox;
    test::CliHome m_folder{"mervane_cli_account_"};
    // m_home is initialized from m_folder, so it must stay declared after m_folder.
    const fs::path m_home = m_folder.Path();
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(AccountCommandsTest, SetFollowsThePageAndShowPrintsNoSecret) {
    // A fresh user shows empty accounts, channel 0, no proxy and no backup.
    ASSERT_EQ(Run({"account", "show"}), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(m_out.str(),
              "sms-account: \nsms-channel: 0\nmms-account: \nmms-channel: 0\nsms-ext: \n"
              "mms-ext: \nproxy: none\nproxy-password: none\n" +
                  kNoBackup);

    // Setting both accounts queries each balance. The accounts are reported as confirmed, with the
    // sandbox's balances 10 and 20 printed after the stored fields.
    ASSERT_EQ(
        Run({"account", "set", "--sms-account", "sdk1", "--sms-password-file", File("sms.pw"),
             "--mms-account", "mms1", "--mms-password-file", File("mms.pw"), "--sms-ext", "01"}),
        0)
        << m_out.str() << m_err.str();
    // Both accounts confirmed by their balances (the SDK's amount over its price; Emay's
    // gateway and point-card balances together) and stored.
    EXPECT_EQ(m_out.str(),
              "sms-account: sdk1\nsms-channel: 0\nmms-account: mms1\nmms-channel: 0\n"
              "sms-ext: 01\nmms-ext: \nproxy: none\nproxy-password: none\n" +
                  kNoBackup +
                  "sms-confirmed: yes\nmms-confirmed: yes\nsms-balance: 10\nmms-balance: 20\n");

    ASSERT_EQ(Run({"settings", "proxy", "--address", "10.9.8.7", "--port", "3128", "--proxy-user",
                   "ops", "--proxy-password-file", File("proxy.pw")}),
              0)
        << m_out.str();
    EXPECT_EQ(m_out.str(), "message: " + gbk::ToUtf8("设置成功！") + "\n");
    // The proxy password is stored, but not as the plain text from the file.
    EXPECT_EQ(UserLogin().find("hunter2"), std::string::npos);

    ASSERT_EQ(Run({"account", "show"}), 0);
    // show reports only whether a proxy password is set.
    EXPECT_EQ(m_out.str(),
              "sms-account: sdk1\nsms-channel: 0\nmms-account: mms1\nmms-channel: 0\n"
              "sms-ext: 01\nmms-ext: \nproxy: 10.9.8.7:3128\nproxy-password: set\n" +
                  kNoBackup);
    EXPECT_EQ(m_out.str().find("hunter2"), std::string::npos);
}

TEST_F(AccountCommandsTest, ForwardingRegistersAndCancelsAtTheSdk) {
    ASSERT_EQ(
        Run({"account", "set", "--sms-account", "sdk1", "--sms-password-file", File("sms.pw")}), 0);

    // The SDK is first given the SMS account, because forwarding is registered and cancelled
    // there.
    ASSERT_EQ(Run({"settings", "forwarding", "register", "--numbers", "13900000001,13900000002"}),
              0)
        << m_out.str();
    EXPECT_EQ(m_out.str(), "message: " + gbk::ToUtf8("短信回复转移设置成功！") + "\n");
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, "sdk1"), "13900000001,13900000002");
    // The stored ini keeps each forwarding number under its own numbered key.
    EXPECT_NE(UserLogin().find("手机2=13900000002"), std::string::npos);

    ASSERT_EQ(Run({"settings", "forwarding", "cancel"}), 0);
    EXPECT_EQ(m_out.str(), "message: " + gbk::ToUtf8("短信回复转移注销成功！") + "\n");
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, "sdk1"), "");
    // Nothing to cancel any more: the SDK's own words.
    EXPECT_EQ(Run({"settings", "forwarding", "cancel"}), 1);
    EXPECT_EQ(m_out.str(), "error: " + gbk::ToUtf8("服务器返回:取消转移失败") + "\n");

    // Ten numbers of 20 digits are 209 bytes joined: refused, never cut.
    std::string numbers;
    for (int i = 0; i < 10; ++i) numbers += (i ? "," : "") + std::string(20, '1');
    EXPECT_EQ(Run({"settings", "forwarding", "register", "--numbers", numbers}), 1);
    EXPECT_EQ(m_out.str().rfind("error: ", 0), 0u);
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, "sdk1"), "");
}

TEST_F(AccountCommandsTest, RefusalsAndUsageErrors) {
    struct Case {
        std::vector<std::string> command;
        const char* passwordFile;
        int exit;
        std::string out;
    };
    // Usage errors exit 2 and print nothing to standard output. Refusals exit 1 with one error
    // line. The cases cover a wrong password, no password at all, set with no options, a
    // nine-digit extension, a port with letters, non-digit numbers, an unknown forwarding verb and
    // an unreadable secret file.
    const Case cases[] = {
        {{"account", "show"}, "wrong.pw", 1, "error: " + gbk::ToUtf8("密码不正确！") + "\n"},
        {{"account", "show"}, "", 2, ""},
        {{"account", "set"}, "login.pw", 2, ""},
        {{"account", "set", "--sms-ext", "123456789"}, "login.pw", 2, ""},
        {{"settings", "proxy", "--address", "h", "--port", "80a"}, "login.pw", 2, ""},
        {{"settings", "forwarding", "register", "--numbers", "139,abc"}, "login.pw", 2, ""},
        {{"settings", "forwarding", "stop"}, "login.pw", 2, ""},
        {{"account", "set", "--sms-password-file", "/nonexistent/f"},
         "login.pw",
         1,
         "error: cannot read --sms-password-file /nonexistent/f\n"},
    };
    // Cleared before the cases so the environment cannot change their outcome.
    unsetenv("MERVANE_PASSWORD");
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.command, c.passwordFile), c.exit) << c.command.back();
        EXPECT_EQ(m_out.str(), c.out) << c.command.back();
    }
}

TEST_F(AccountCommandsTest, BackupAccountsAreSetShownAndStoredWithoutTheirPasswords) {
    Secret("backup-sms.pw", "bsms-secret");
    Secret("backup-mms.pw", "bmms-secret");
    // The command line takes UTF-8, so the source literal is converted before use.
    const std::string name = gbk::ToUtf8("C03-备用");
    ASSERT_EQ(Run({"account", "set", "--backup-sms-account", name, "--backup-sms-password-file",
                   File("backup-sms.pw"), "--backup-sms-ext", "0102", "--backup-mms-account",
                   "C02-corp-m2", "--backup-mms-password-file", File("backup-mms.pw")}),
              0)
        << m_out.str() << m_err.str();
    const std::string shown =
        "backup-sms-account: " + name +
        "\nbackup-sms-ext: 0102\nbackup-sms-password: set\n"
        "backup-mms-account: C02-corp-m2\nbackup-mms-ext: \nbackup-mms-password: set\n";
    // No balance query for a backup account: the main accounts stay unconfirmed.
    EXPECT_EQ(m_out.str(),
              "sms-account: \nsms-channel: 0\nmms-account: \nmms-channel: 0\nsms-ext: \n"
              "mms-ext: \nproxy: none\nproxy-password: none\n" +
                  shown + "sms-confirmed: no\nmms-confirmed: no\n");

    // One option changes its field only; the rest stays as stored.
    ASSERT_EQ(Run({"account", "set", "--backup-sms-ext", "9"}), 0) << m_err.str();
    ASSERT_EQ(Run({"account", "show"}), 0);
    const std::string out = m_out.str();
    EXPECT_NE(out.find("backup-sms-account: " + name +
                       "\nbackup-sms-ext: 9\nbackup-sms-password: set\n"
                       "backup-mms-account: C02-corp-m2\n"),
              std::string::npos)
        << out;
    std::ifstream in(m_home / "Parameter" / "Backup.ini", std::ios::binary);
    const std::string stored(std::istreambuf_iterator<char>(in), {});
    for (const char* secret : {"bsms-secret", "bmms-secret"}) {
        EXPECT_EQ(out.find(secret), std::string::npos);
        EXPECT_EQ(stored.find(secret), std::string::npos);
    }
    // Backup.ini does not hold even the backup account name as plain text.
    EXPECT_EQ(stored.find("C02-corp-m2"), std::string::npos);

    // An empty account name removes the backup.
    ASSERT_EQ(Run({"account", "set", "--backup-mms-account", ""}), 0);
    EXPECT_NE(m_out.str().find("backup-mms-account: \n"), std::string::npos);
}

TEST_F(AccountCommandsTest, BackupOptionsRefusedBeforeAnythingChanges) {
    // Both refusals come before anything is written. The nine-digit extension is a usage error,
    // the unreadable password file is refused, and Backup.ini is never created.
    EXPECT_EQ(Run({"account", "set", "--backup-mms-ext", "123456789"}), 2);
    EXPECT_EQ(Run({"account", "set", "--backup-sms-account", "C03-a", "--backup-sms-password-file",
                   "/nonexistent/f"}),
              1);
    EXPECT_EQ(m_out.str(), "error: cannot read --backup-sms-password-file /nonexistent/f\n");
    EXPECT_FALSE(fs::exists(m_home / "Parameter" / "Backup.ini"));
}

}  // namespace
}  // namespace mervane::cli
