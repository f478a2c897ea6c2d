// mervane-cli replies poll with unsubscribe replies: the replies, the numbers put on the
// blacklist, and the blacklist as book list shows it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_family.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "shell/user_store.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The user "ann" (password "pw") whose SMS account is on channel 9, which hands out replies.
class RepliesCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        for (const auto& [provider, server] : m_sandbox.Servers())
            m_sandbox.AddAccount(provider, {"acct", "secret", "", 100000});
        ASSERT_TRUE(m_sandbox.Start());
        m_home = fs::temp_directory_path() / ("mervane_cli_replies_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "Parameter");
        std::ofstream(m_home / "Parameter" / "providers.ini", std::ios::binary)
            << m_sandbox.ProvidersIni();
        const auto key = LoadOrCreateUserKey(m_home / "Parameter" / "User.key");
        ASSERT_TRUE(key);
        CurrentUser user;
        user.record.name = "ann";
        user.record.password = "pw";
        user.record.smsAccount = "C10-acct";
        user.record.smsPassword = "secret";
        ASSERT_TRUE(UserStore(m_home / "Parameter" / "User.bin", *key).WriteUser(user, -1));
        std::ofstream(m_home / "login.pw", std::ios::binary) << "pw\n";
    }
    void TearDown() override {
        m_sandbox.Stop();
        std::error_code error;
        fs::remove_all(m_home, error);
    }
    int Run(std::vector<std::string> command) {
        std::vector<std::string> args = {"--home",          m_home.string(),
                                         "--user",          "ann",
                                         "--password-file", (m_home / "login.pw").string()};
        args.insert(args.end(), command.begin(), command.end());
        m_out.str("");
        m_err.str("");
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    sandbox::SandboxServer m_sandbox;
    fs::path m_home;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(RepliesCommandsTest, PollPrintsTheRepliesAndTheNumbersThatUnsubscribed) {
    const std::string provider = "CHezhongsizhuanghttpSMS";
    m_sandbox.AddReply(provider, {"", "13800000001", "5501", "ＴＤ", "20261213091500"});
    m_sandbox.AddReply(provider, {"", "13700000003", "5501", "请勿退订", "20261213091501"});

    ASSERT_EQ(Run({"replies", "poll"}), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(m_out.str(), Utf8(u8"reply: 20261213091500\t13800000001\t\t9\tＴＤ\n"
                                u8"reply: 20261213091501\t13700000003\t\t9\t请勿退订\n"
                                u8"stored: 2\n"
                                u8"unsubscribed: 13800000001\n"));

    ASSERT_EQ(Run({"book", "list", "--group", Utf8(u8"黑名单")}), 0) << m_out.str() << m_err.str();
    EXPECT_EQ(m_out.str(),
              Utf8(u8"card: 13800000001\t13800000001\t\t\t\t\t\t\t\t\t\t中国移动\t\t是\t是\n"
                   u8"count: 1\n"));
}

}  // namespace
}  // namespace mervane::cli
