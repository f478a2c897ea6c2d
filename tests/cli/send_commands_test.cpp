/*
 * Exercises the send, account, replies and reports command families end to end against a local
 * sandbox that plays the HTTP SMS and MMS providers and journals every submission it takes. SetUp
 * starts the sandbox, points providers.ini at it and stores the user ann. Each test runs commands
 * through Run, reads single values from the key: value output with Value, and counts what actually
 * reached a provider with Delivered. Faults set on a provider make it refuse or drop batches,
 * which is how the resume, unknown-outcome and failover paths are reached. Each send shown here
 * asks a question and exits with 2 until --yes is given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/command_family.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sheets/sheet_writer.h"
#include "shell/user_store.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A program folder whose providers.ini points at the sandbox's HTTP providers, and the user
// "ann" (password "pw") with the SMS account "C03-acct" (channel 2, batches of 200).
class SendCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        sandbox::AddHttpMmsProviders(m_sandbox);
        // Each account starts with a balance of 100000, so the balance limits nothing until a test
        // re-adds an account with less, as the failover and balance tests do.
        for (const auto& [provider, server] : m_sandbox.Servers())
            m_sandbox.AddAccount(provider, {"acct", "secret", "", 100000});
        ASSERT_TRUE(m_sandbox.Start());

        m_folder.Write("Parameter/providers.ini", m_sandbox.ProvidersIni());
        WriteUser("C03-acct");
    }
    // The user "ann" with an SMS account (and the MMS account "C03-acct"), written anew.
    void WriteUser(const std::string& smsAccount) {
        // Deleting the stored users first lets a test call this again, as the reports test does,
        // to give ann a different SMS account.
        fs::remove(m_home / "Parameter" / "User.bin");
        UserRecord user;
        user.name = "ann";
        user.password = "pw";
        user.smsAccount = smsAccount;
        user.smsPassword = "secret";
        user.mmsAccount = "C03-acct";
        user.mmsPassword = "secret";
        ASSERT_TRUE(m_folder.AddUser(user));
    }
    void TearDown() override { m_sandbox.Stop(); }
    int Run(const std::vector<std::string>& command) {
        m_out.str("");
        m_err.str("");
        return RunCommandLine(m_folder.AsUser(command), m_home, m_out, m_err);
    }
    // The value of the first "key: value" line of the output.
    std::string Value(const std::string& key) const {
        std::istringstream lines(m_out.str());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(key + ": ", 0) == 0) return line.substr(key.size() + 2);
        return "<none>";
    }
    // How often each number reached the provider.
    std::map<std::string, int> Delivered() const {
        // Counts across every journaled submission, so a number sent twice shows 2; the tests
        // compare each count with 1 to show that no number was resent.
        std::map<std::string, int> count;
        for (const auto& submission : m_sandbox.Journal())
            for (const auto& number : submission.numbers) ++count[number];
        return count;
    }
    std::string Numbers(int count) const {
        std::string list;
        // Numbers start at 13800000000 and count up, so Numbers(3) is
        // 13800000000,13800000001,13800000002, and index 200, the first number of a second batch,
        // is 13800000200. The long long keeps the sum from overflowing int.
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(13800000000LL + i);
        return list;
    }

    sandbox::SandboxServer m_sandbox;
    test::CliHome m_folder{"mervane_cli_send_"};
    const fs::path m_home = m_folder.Path();
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(SendCommandsTest, NothingGoesOutWithoutYesAndMalformedNumbersAreSkipped) {
    // 12a45 is not a number, so the question counts 2 customers; without --yes the exit is 2 and
    // the sandbox journal stays empty.
    EXPECT_EQ(
        Run({"send", "sms", "--to", "13800138000,12a45,13800138001", "--text", Utf8(u8"晚报")}), 2)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Value("question"), Utf8(u8"您确定要给2个客户发送短信吗？"));
    EXPECT_TRUE(m_sandbox.Journal().empty());

    ASSERT_EQ(Run({"send", "sms", "--to", "13800138000,12a45,13800138001", "--text", Utf8(u8"晚报"),
                   "--yes"}),
              0)
        << m_out.str() << m_err.str();
    // The malformed number is reported as skipped and the two good ones as submitted, while
    // progress goes to the error stream.
    EXPECT_EQ(Value("skipped"), "1");
    EXPECT_EQ(Value("submitted"), "2");
    EXPECT_EQ(Value("unknown"), "0");
    EXPECT_NE(Value("record"), "<none>");
    EXPECT_EQ(Value("message"), Utf8(u8"短信已提交成功！"));
    EXPECT_NE(m_err.str().find("progress: 2/2"), std::string::npos) << m_err.str();
    EXPECT_EQ(Delivered(), (std::map<std::string, int>{{"13800138000", 1}, {"13800138001", 1}}));
    EXPECT_EQ(Run({"send", "status"}), 0);
    // A send that finished leaves no unfinished journal, so status reports none.
    EXPECT_EQ(Value("state"), "none");
}

TEST_F(SendCommandsTest, AFailedBatchIsResumedWithoutSendingAnyNumberTwice) {
    // The provider refuses everything after the first batch of 200.
    sandbox::Fault fault;
    // With after = 1 the first batch is accepted and later ones get refusal 6. Of 450 numbers, 200
    // go out, the next batch of 200 fails and the last 50 are never tried, so the exit is 1.
    fault.refusal = "6";
    fault.after = 1;
    m_sandbox.SetFault("CGdhttpSMS", fault);
    EXPECT_EQ(Run({"send", "sms", "--to", Numbers(450), "--text", Utf8(u8"通知"), "--yes"}), 1)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Value("submitted"), "200");
    EXPECT_EQ(Value("failed"), "200");
    EXPECT_EQ(Value("pending"), "50");
    EXPECT_EQ(Value("message"), Utf8(u8"账户余额不足！"));
    const std::string journal = Value("journal");

    EXPECT_EQ(Run({"send", "status"}), 0);
    EXPECT_EQ(Value("state"), "unfinished");
    // Status counts the failed and the untried numbers together: 200 + 50 = 250 pending.
    EXPECT_EQ(Value("pending"), "250");

    m_sandbox.ClearFault("CGdhttpSMS");
    // Resuming still asks first. With --yes the 250 go out and the total submitted becomes 200 +
    // 250 = 450, each number exactly once.
    EXPECT_EQ(Run({"send", "resume", "--journal", journal}), 2);
    ASSERT_EQ(Run({"send", "resume", "--journal", journal, "--yes"}), 0) << m_out.str();
    EXPECT_EQ(Value("submitted"), "450");
    EXPECT_EQ(Value("pending"), "0");
    const auto delivered = Delivered();
    EXPECT_EQ(delivered.size(), 450u);
    for (const auto& [number, times] : delivered) EXPECT_EQ(times, 1) << number;
    EXPECT_EQ(Run({"send", "status", "--journal", journal}), 0);
    EXPECT_EQ(Value("state"), "done");
}

TEST_F(SendCommandsTest, AnUnknownOutcomeIsListedAndNeverResent) {
    // The second batch is taken by the provider, but its answer never arrives.
    sandbox::Fault fault;
    // A dropped answer leaves the batch's outcome unknown, even though the sandbox journaled the
    // batch.
    fault.drop = true;
    fault.after = 1;
    m_sandbox.SetFault("CGdhttpSMS", fault);
    EXPECT_EQ(Run({"send", "sms", "--to", Numbers(450), "--text", Utf8(u8"通知"), "--yes"}), 1);
    EXPECT_EQ(Value("submitted"), "200");
    EXPECT_EQ(Value("unknown"), "200");
    EXPECT_EQ(Value("pending"), "50");
    const std::string journal = Value("journal");
    m_sandbox.ClearFault("CGdhttpSMS");
    // Resume sends only the 50 untried numbers, so submitted is 200 + 50 = 250, the 200 unknown
    // stay unknown and the exit stays 1. Delivered still shows 450 distinct numbers, each once,
    // because the dropped batch did arrive.
    ASSERT_EQ(Run({"send", "resume", "--journal", journal, "--yes"}), 1) << m_out.str();
    EXPECT_EQ(Value("submitted"), "250");
    EXPECT_EQ(Value("unknown"), "200");
    const auto delivered = Delivered();
    EXPECT_EQ(delivered.size(), 450u);
    for (const auto& [number, times] : delivered) EXPECT_EQ(times, 1) << number;
    EXPECT_EQ(Run({"send", "status", "--journal", journal}), 0);
    // The first number left unknown is 13800000200, the start of the dropped second batch.
    EXPECT_EQ(Value("unknown-number"), "13800000200");
}

TEST_F(SendCommandsTest, PersonalisedSmsAndMmsReachEachNumberWithTheirOwnText) {
    // Cells are GBK in the core.
    Sheet people{"Sheet1", {"姓名", "手机"}, {{"张三", "13800000001"}, {"李四", "13800000002"}}};
    ASSERT_TRUE(SheetWriter::Write(m_home / "people.xls", {people}, SheetWriter::Backup::None).ok);
    const std::vector<std::string> rows = {"--sheet",        (m_home / "people.xls").string(),
                                           "--template",     Utf8(u8"#姓名#您好"),
                                           "--phone-column", "2"};
    std::vector<std::string> command = {"send", "personal-sms"};
    command.insert(command.end(), rows.begin(), rows.end());
    EXPECT_EQ(Run(command), 2);
    EXPECT_EQ(Value("question"), Utf8(u8"您确定要给2个客户发送短信吗？"));
    command.push_back("--yes");
    ASSERT_EQ(Run(command), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(Value("submitted"), "2");
    std::map<std::string, std::string> texts;
    // Each personalised message is its own submission, so its first number shows whose text it
    // carries.
    for (const auto& submission : m_sandbox.Journal())
        texts[submission.numbers.at(0)] = submission.text;
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"13800000001", "张三您好"},
                                                         {"13800000002", "李四您好"}}));

    // Clearing the journal keeps the MMS count below from including the two SMS submissions.
    m_sandbox.ClearJournal();
    // Composes the document that send mms names below.
    ASSERT_EQ(Run({"mms", "compose", "--document", Utf8(u8"晚报"), "--subject", Utf8(u8"晚报"),
                   "--frame", "text=hello"}),
              0)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Run({"send", "mms", "--document", Utf8(u8"晚报"), "--to", Numbers(3)}), 2);
    EXPECT_EQ(Value("question"), Utf8(u8"您确定要发送3条彩信吗？"));
    ASSERT_EQ(Run({"send", "mms", "--document", Utf8(u8"晚报"), "--to", Numbers(3), "--yes"}), 0)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Value("submitted"), "3");
    EXPECT_EQ(Value("message"), Utf8(u8"彩信已提交成功！"));
    EXPECT_EQ(Delivered().size(), 3u);
}

TEST_F(SendCommandsTest, ASendFailsOverToTheBackupAccountAndSaysHowMany) {
    std::ofstream(m_home / "backup.pw", std::ios::binary) << "secret\n";
    ASSERT_EQ(
        Run({"account", "set", "--backup-sms-account", "C06-acct", "--backup-sms-password-file",
             (m_home / "backup.pw").string(), "--backup-sms-ext", "77"}),
        0)
        << m_out.str() << m_err.str();
    // The main account (channel 2, batches of 200) can pay for 300 messages.
    m_sandbox.AddAccount("CGdhttpSMS", {"acct", "secret", "", 300});
    ASSERT_EQ(Run({"send", "sms", "--to", Numbers(450), "--text", Utf8(u8"通知"), "--yes"}), 0)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Value("submitted"), "450");
    EXPECT_EQ(Value("failover"), "250");
    const auto delivered = Delivered();
    EXPECT_EQ(delivered.size(), 450u);
    for (const auto& [number, times] : delivered) EXPECT_EQ(times, 1) << number;
}

TEST_F(SendCommandsTest, BalancesOfBothAccounts) {
    m_sandbox.AddAccount("CGdhttpSMS", {"acct", "secret", "", 321});
    ASSERT_EQ(Run({"account", "balance"}), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(Value("sms-balance"), "321");
    EXPECT_EQ(Value("sms-status"), Utf8(u8"正常"));
    EXPECT_NE(Value("mms-balance"), "<none>");
    // With the sandbox stopped, the SMS balance cannot be fetched: sms-status turns to 异常 and the
    // exit is 1, and --kind sms leaves out the MMS lines. An unknown kind is a usage error.
    m_sandbox.Stop();
    EXPECT_EQ(Run({"account", "balance", "--kind", "sms"}), 1);
    EXPECT_EQ(Value("sms-status"), Utf8(u8"异常"));
    EXPECT_EQ(Value("mms-balance"), "<none>");
    EXPECT_EQ(Run({"account", "balance", "--kind", "fax"}), 2);
}

TEST_F(SendCommandsTest, RepliesArePolledIntoRecordsAndPrinted) {
    // The MMS account's channel 2 keeps replies.
    m_sandbox.AddReply("CGdhttpSMS", {"", "13800000002", "", "好的\r\n明天见", "20261213091601"});
    ASSERT_EQ(Run({"replies", "poll"}), 0) << m_out.str() << m_err.str();
    // CR and LF in the reply come out as the escapes \r and \n, and the channel field shows 2.
    EXPECT_EQ(Value("reply"), Utf8(u8"20261213091601\t13800000002\t\t2\t好的\\r\\n明天见"));
    EXPECT_EQ(Value("stored"), "1");
    EXPECT_EQ(
        std::distance(fs::directory_iterator(m_home / "RecvSMSFile"), fs::directory_iterator()), 1);
    // A second poll stores nothing, so the reply is not written twice.
    ASSERT_EQ(Run({"replies", "poll"}), 0);
    EXPECT_EQ(Value("stored"), "0");
}

TEST_F(SendCommandsTest, ReportsAreExportedAndShownWithTheSendTheyBelongTo) {
    // Channel 13 keeps delivery reports; its account names the service code after the prefix.
    WriteUser("C14-acct-acct");
    ASSERT_EQ(Run({"send", "sms", "--to", "13800000001,13800000002", "--text", "hi", "--yes"}), 0)
        << m_out.str() << m_err.str();
    const std::string record = Value("record");
    // The message id the sandbox assigned to the send is what ties the report to it.
    const std::string msgid = m_sandbox.Journal().at(0).messageId;
    m_sandbox.AddReport("CQijitongxunhttpSMS",
                        {"acct", msgid, "13800000001", "DELIVRD", "2612130930", "2612130931"});

    // A name without an extension gets .xls, and the one report fills one sheet.
    ASSERT_EQ(Run({"reports", "export", "--file", (m_home / "reports").string()}), 0)
        << m_out.str() << m_err.str();
    EXPECT_EQ(Value("exported"), "1");
    EXPECT_EQ(Value("sheets"), "1");
    EXPECT_TRUE(fs::exists(m_home / "reports.xls"));
    // Showing the send record afterwards includes the report line, with its time, number and
    // status, next to the msgid.
    ASSERT_EQ(Run({"records", "show", "--kind", "sms", "--file", record}), 0) << m_out.str();
    EXPECT_EQ(Value("msgid"), msgid);
    EXPECT_EQ(Value("report"), "20261213093100\t13800000001\tDELIVRD");
}

}  // namespace
}  // namespace mervane::cli
