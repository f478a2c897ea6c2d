// mervane-cli replies poll with unsubscribe replies: the replies, the numbers put on the
// blacklist, and the blacklist as book list shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "shell/user_store.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

// Reinterprets the u8 literal's bytes as char so they compare directly with the std::string
// output.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The user "ann" (password "pw") whose SMS account is on channel 9, which hands out replies.
class RepliesCommandsTest : public ::testing::Test {
protected:
    // Every provider the sandbox serves gets the account acct/secret with a balance of 100000, and
    // providers.ini is written from the running sandbox, so the CLI's provider settings point at
    // it.
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        for (const auto& [provider, server] : m_sandbox.Servers())
            m_sandbox.AddAccount(provider, {"acct", "secret", "", 100000});
        ASSERT_TRUE(m_sandbox.Start());
        m_folder.Write("Parameter/providers.ini", m_sandbox.ProvidersIni());
        UserRecord user;
        user.name = "ann";
        user.password = "pw";
        user.smsAccount = "C10-acct";
        user.smsPassword = "secret";
        ASSERT_TRUE(m_folder.AddUser(user));
    }
    void TearDown() override { m_sandbox.Stop(); }
    // Clears both streams first so each call's output stands alone, then runs the command as ann
    // through m_folder.AsUser.
    int Run(const std::vector<std::string>& command) {
        m_out.str("");
        m_err.str("");
        return RunCommandLine(m_folder.AsUser(command), m_home, m_out, m_err);
    }

    sandbox::SandboxServer m_sandbox;
    test::CliHome m_folder{"mervane_cli_replies_"};
    const fs::path m_home = m_folder.Path();
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(RepliesCommandsTest, PollPrintsTheRepliesAndTheNumbersThatUnsubscribed) {
    const std::string provider = "CHezhongsizhuanghttpSMS";
    // Both replies come to service code 5501 on the same provider; only the first one, whose text
    // is a full-width TD, is taken as unsubscribing.
    m_sandbox.AddReply(provider, {"", "13800000001", "5501", "ＴＤ", "20261213091500"});
    m_sandbox.AddReply(provider, {"", "13700000003", "5501", "请勿退订", "20261213091501"});

    ASSERT_EQ(Run({"replies", "poll"}), 0) << m_out.str() << m_err.str();
    // Each reply line holds the time, the number, an empty field, channel 9 and the text; stored
    // counts both replies, while unsubscribed lists only the first number.
    EXPECT_EQ(m_out.str(), Utf8(u8"reply: 20261213091500\t13800000001\t\t9\tＴＤ\n"
                                u8"reply: 20261213091501\t13700000003\t\t9\t请勿退订\n"
                                u8"stored: 2\n"
                                u8"unsubscribed: 13800000001\n"));

    // The blacklist group now holds exactly one card, for the unsubscribed number, and the card's
    // first two fields are both that number.
    ASSERT_EQ(Run({"book", "list", "--group", Utf8(u8"黑名单")}), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(m_out.str(),
              Utf8(u8"card: 13800000001\t13800000001\t\t\t\t\t\t\t\t\t\t中国移动\t\t是\t是\n"
                   u8"count: 1\n"));
}

}  // namespace
}  // namespace mervane::cli
