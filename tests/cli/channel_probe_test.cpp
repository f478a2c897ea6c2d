/*
 * Drives the channel subcommand of RunCommandLine against the sandbox's HTTP SMS providers and
 * checks the exact output and error text, the exit status, and what the sandbox journaled or
 * charged. SetUp starts the sandbox with a ten-unit account per provider and writes its
 * providers.ini into a per-process home folder, so the command reaches the sandbox servers. Run
 * builds the fixed option list, clears both streams and calls RunCommandLine, so each assertion
 * sees only the latest run. Exit 0 means accepted, 1 a refusal or failed query from the provider,
 * 2 an unsupported channel or operation or bad arguments.
 */
#include "cli/channel_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/gbk.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"

namespace mervane::cli {
namespace {

// Credentials registered on every provider in SetUp and sent by Run unless a test passes another
// account.
constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";

// The HTTP SMS providers of the sandbox on free ports, and a program folder whose
// providers.ini points every server at them.
class ChannelProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        for (const auto& provider : sandbox::HttpSmsProviders())
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        // A zero-balance account on one provider, used by
        // RefusedSubmissionsExitOneWithTheProviderText to get a no-balance refusal.
        m_sandbox.AddAccount("CBaixinhttpSMS", {"empty", kPassword, "", 0});
        // A fatal failure here stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_sandbox.Start());

        // The process id in the name keeps concurrently running test binaries apart; the removal
        // clears anything left by an earlier process with the same id.
        m_home =
            std::filesystem::temp_directory_path() / ("mervane_cli_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home / "Parameter");
        std::ofstream ini(m_home / "Parameter" / "providers.ini", std::ios::binary);
        // The stream is flushed and closed when SetUp returns, before any Run reads the file.
        ini << m_sandbox.ProvidersIni();
    }

    void TearDown() override {
        m_sandbox.Stop();
        std::filesystem::remove_all(m_home);
    }

    // Runs "channel <operation> --channel N --kind sms" with the account and more arguments.
    int Run(const char* operation, int channel, std::vector<std::string> more = {},
            const char* account = kAccount) {
        // --home is a global option and comes before "channel"; --kind is always sms here, so a
        // test that adds its own --kind gets a "given twice" error.
        std::vector<std::string> args = {"--home",  m_home.string(), "channel",
                                         operation, "--channel",     std::to_string(channel),
                                         "--kind",  "sms",           "--account",
                                         account,   "--password",    kPassword};
        args.insert(args.end(), more.begin(), more.end());
        // Both streams are emptied so that output from an earlier run cannot satisfy a later
        // expectation.
        m_out.str("");
        m_err.str("");
        return RunCommandLine(args, "/nonexistent", m_out, m_err);
    }

    sandbox::SandboxServer m_sandbox;
    std::filesystem::path m_home;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ChannelProbeTest, BalanceOfThreeFamiliesAndWorkingFoldersCreated) {
    // Each account starts at 10, so every channel reports "balance: 10".
    for (int channel : {8, 9, 14}) {
        EXPECT_EQ(Run("balance", channel), 0) << channel;
        EXPECT_EQ(m_out.str(), "balance: 10\n") << channel;
    }
    // A balance query, even for SMS, leaves this working folder in the home folder.
    EXPECT_TRUE(std::filesystem::is_directory(m_home / "SendMMSFile" / "SendMMSFile"));

    // "nobody" has no account on the provider, which turns into the generic error line and exit 1.
    EXPECT_EQ(Run("balance", 8, {}, "nobody"), 1);
    EXPECT_EQ(m_out.str(), "error: balance query failed\n");
}

TEST_F(ChannelProbeTest, SendSmsGoesOutAsGbkAndIsJournalled) {
    // The text goes in as UTF-8 and the journal is compared with the GBK source bytes, so a pass
    // shows the command converted it back to GBK before sending.
    const std::string text = "你好 world";  // GBK bytes in this file's build
    EXPECT_EQ(Run("send-sms", 8, {"--to", "13800000001,13800000002", "--text", gbk::ToUtf8(text)}),
              0);
    EXPECT_EQ(m_out.str(), "result: 1\n");
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, text);
    EXPECT_EQ(journal[0].numbers, (std::vector<std::string>{"13800000001", "13800000002"}));
    // Two numbers were sent and each is charged one unit: 10 - 2 = 8.
    EXPECT_EQ(m_sandbox.Balance("CBaixinhttpSMS", kAccount), 8);

    EXPECT_EQ(Run("send-sms", 9, {"--to", "13800000003", "--text", "hi"}), 0);
    // rfind(prefix, 0) == 0 is a starts-with test; the message id is generated by the sandbox and
    // is not known beforehand.
    EXPECT_EQ(m_out.str().rfind("result: 0\nmessage-id: ", 0), 0u) << m_out.str();
    EXPECT_EQ(Run("send-sms", 14, {"--to", "13800000003", "--text", "hi", "--ext", "12"}), 0);
    // The success code is the provider's own (1, 0 or 1000 on these three channels), printed
    // without normalizing.
    EXPECT_EQ(m_out.str().rfind("result: 1000\nmessage-id: ", 0), 0u) << m_out.str();
    EXPECT_EQ(m_sandbox.Journal().size(), 3u);
}

// Channel 10 names failed numbers only when the provider refused some.
TEST_F(ChannelProbeTest, FailedNumbersOnlyWhenTheProviderGaveThem) {
    EXPECT_EQ(Run("send-sms", 10, {"--to", "13800000001", "--text", "hi"}), 0);
    ASSERT_EQ(m_sandbox.Journal().size(), 1u);
    // The expected id is read back from the journal entry the send produced.
    EXPECT_EQ(m_out.str(), "result: 1\nmessage-id: " + m_sandbox.Journal()[0].messageId + "\n");

    // From here the provider refuses the submission, and the output gains a line listing the
    // refused number.
    m_sandbox.SetFault("CHelisizhonghttpSMS", {.refusal = "-13"});
    EXPECT_EQ(Run("send-sms", 10, {"--to", "13800000001", "--text", "hi"}), 1);
    EXPECT_EQ(m_out.str(), "result: -13\nfailed-numbers: 13800000001\n");
}

TEST_F(ChannelProbeTest, RefusedSubmissionsExitOneWithTheProviderText) {
    // No balance left: Baixin answers a negative number.
    EXPECT_EQ(Run("send-sms", 8, {"--to", "13800000001", "--text", "hi"}, "empty"), 1);
    EXPECT_EQ(m_out.str(), "result: -6\n");

    // A refusal code turned into its reason (UTF-8 on the output).
    m_sandbox.SetFault("CYilixiongfengSMS", {.refusal = "002"});
    EXPECT_EQ(Run("send-sms", 14, {"--to", "13800000001", "--text", "hi"}), 1);
    // The printed code is not the fault string given to the sandbox; the output shows the code and
    // reason as the channel reports them, with the reason in UTF-8.
    EXPECT_EQ(m_out.str(), "result: 1001\nerror: " + gbk::ToUtf8("余额不足！") + "\n");

    // A refusal's reason in the id buffer is an error, not a message id.
    m_sandbox.SetFault("CTengmediahttpSMS", {.refusal = "-13:余额不足"});
    EXPECT_EQ(Run("send-sms", 3, {"--to", "13800000001", "--text", "hi"}), 1);
    EXPECT_EQ(m_out.str(), "result: -13\nerror: " + gbk::ToUtf8("余额不足") + "\n");

    m_sandbox.SetFault("CHezhongsizhuanghttpSMS", {.refusal = "内容含有敏感词"});
    EXPECT_EQ(Run("send-sms", 9, {"--to", "13800000001", "--text", "hi"}), 1);
    // A refusal that carries only text is shown as result -1 with that text as the error.
    EXPECT_EQ(m_out.str(), "result: -1\nerror: " + gbk::ToUtf8("内容含有敏感词") + "\n");
    // None of the refused submissions reached the journal.
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

TEST_F(ChannelProbeTest, RepliesArePrintedOneLineEach) {
    m_sandbox.AddReply("CHezhongsizhuanghttpSMS",
                       {kAccount, "13900000001", "106", "收到", "20261213101112"});
    m_sandbox.AddReply("CHezhongsizhuanghttpSMS",
                       {kAccount, "13900000002", "106", "ok", "20261213101113"});
    EXPECT_EQ(Run("replies", 9), 0);
    // One tab-separated line per reply: time, sender number, destination, text.
    EXPECT_EQ(m_out.str(), "count: 2\nreply: 20261213101112\t13900000001\t106\t" +
                               gbk::ToUtf8("收到") +
                               "\nreply: 20261213101113\t13900000002\t106\tok\n");
    // The first poll takes the replies from the provider, so the second finds none.
    EXPECT_EQ(Run("replies", 9), 0);
    EXPECT_EQ(m_out.str(), "count: 0\n");
}

// Qijitongxun signs with the service code (the extra field), which names the account there.
TEST_F(ChannelProbeTest, QijitongxunSendsWithTheExtraFieldAndFetchesReports) {
    m_sandbox.AddAccount("CQijitongxunhttpSMS", {"svc", kPassword, "", 5});
    EXPECT_EQ(Run("balance", 13, {"--extra", "svc"}), 0);
    EXPECT_EQ(m_out.str(), "balance: 5\n");
    EXPECT_EQ(Run("send-sms", 13, {"--extra", "svc", "--to", "13800000001", "--text", "hi"}), 0);
    EXPECT_EQ(m_out.str().rfind("result: 1000\nmessage-id: ", 0), 0u) << m_out.str();
    // No account is registered under this service code, so the query fails with exit 1.
    EXPECT_EQ(Run("balance", 13, {"--extra", "nosuch"}), 1);

    m_sandbox.AddReport("CQijitongxunhttpSMS",
                        {"svc", "77", "13800000001", "DELIVRD", "2612131010", "2612131011"});
    EXPECT_EQ(Run("reports", 13, {"--extra", "svc"}), 0);
    // The output reorders the report fields, and each ten-digit time becomes a full year with
    // dashes, colons and zero seconds.
    EXPECT_EQ(m_out.str(),
              "count: 1\nreport: 13800000001\tDELIVRD\t77\t2026-12-13 10:10:00\t"
              "2026-12-13 10:11:00\tsvc\n");
}

TEST_F(ChannelProbeTest, ChannelsAndOperationsNotAvailableExitTwo) {
    struct Case {
        const char* operation;
        int channel;
        const char* error;
    };
    const Case cases[] = {
        {"balance", 11, "channel 11 has no SMS adapter"},
        {"replies", 1, "replies is not offered by channel 1 SMS (CImobileSMS)"},
        {"replies", 8, "replies is not offered by channel 8 SMS (CBaixinhttpSMS)"},
        {"reports", 9, "reports is not offered by channel 9 SMS (CHezhongsizhuanghttpSMS)"},
    };
    for (const Case& c : cases) {
        // These errors appear twice: as an "error:" line on the output and prefixed with the
        // program name on the error stream.
        EXPECT_EQ(Run(c.operation, c.channel), 2) << c.error;
        EXPECT_EQ(m_out.str(), std::string("error: ") + c.error + "\n");
        EXPECT_EQ(m_err.str(), std::string("mervane-cli: ") + c.error + "\n");
    }
    // Run already passes "--kind sms", so this second --kind is a usage error.
    EXPECT_EQ(Run("balance", 8, {"--kind", "mms"}), 2);  // --kind given twice
    // Built by hand because Run always asks for the SMS kind.
    std::vector<std::string> mms = {
        "--home", m_home.string(), "channel",   "balance", "--channel",  "8",
        "--kind", "mms",           "--account", "a",       "--password", "p"};
    EXPECT_EQ(RunCommandLine(mms, "/nonexistent", m_out, m_err), 2);
    EXPECT_NE(m_err.str().find("channel 8 has no MMS adapter"), std::string::npos);
}

}  // namespace
}  // namespace mervane::cli
