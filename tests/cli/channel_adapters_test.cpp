#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "channels/esapi_proxy.h"
#include "cli/channel_probe.h"
#include "common/gbk.h"
#include "sandbox/eucp_provider.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The SOAP services, the HTTP MMS providers and the SDK's server on free ports, a program
// folder whose providers.ini points at them, and a send snapshot of two frames.
class ChannelAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddSoapServices(m_sandbox);
        sandbox::AddHttpMmsProviders(m_sandbox);
        sandbox::AddEucp(m_sandbox);
        for (const auto& provider : {sandbox::kSoapEmay, sandbox::kSoapImobileMms,
                                     sandbox::kSoapImobileSms, sandbox::kSoapMd})
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        for (const auto& provider : sandbox::HttpMmsProviders())
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        m_sandbox.AddAccount(sandbox::kEucpProvider, {kAccount, kPassword, "", 10});
        ASSERT_TRUE(m_sandbox.Start());

        m_home = fs::temp_directory_path() / ("mervane_cli_adapters_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "Parameter");
        std::ofstream ini(m_home / "Parameter" / "providers.ini", std::ios::binary);
        ini << m_sandbox.ProvidersIni();
        ini.close();
        const fs::path snapshot = m_home / "SendMMSFile" / "SendMMSFile-1";
        WriteFile(snapshot / "a.jpg", std::string(3000, 'J'));
        WriteFile(snapshot / "a.txt", "第一帧");
        m_document = (snapshot / "SendMMSFile-1.ini").string();
        WriteFile(m_document,
                  "[标题]\r\nSubject=晨报\r\n[帧数目]\r\nFrameCount=1\r\n[帧文件]\r\n"
                  "ImageFileFullName1=a.jpg\r\nTxtFileFullName1=a.txt\r\nPlayTime1=5000\r\n");
    }

    void TearDown() override {
        m_sandbox.Stop();
        std::error_code error;
        fs::remove_all(m_home, error);
    }

    int Run(const char* operation, int channel, const char* kind, std::vector<std::string> more,
            const char* password = kPassword, const char* account = kAccount) {
        std::vector<std::string> args = {"--home",     m_home.string(),
                                         "channel",    operation,
                                         "--channel",  std::to_string(channel),
                                         "--kind",     kind,
                                         "--account",  account,
                                         "--password", password};
        args.insert(args.end(), more.begin(), more.end());
        m_out.str("");
        m_err.str("");
        return RunCommandLine(args, "/nonexistent", m_out, m_err);
    }

    sandbox::SandboxServer m_sandbox;
    fs::path m_home;
    std::string m_document;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(ChannelAdaptersTest, ImobileSoapSmsBalanceAndSend) {
    EXPECT_EQ(Run("balance", 1, "sms", {"--extra", "corp,prd"}), 0) << m_out.str();
    EXPECT_EQ(m_out.str(), "balance: 10\n");

    const std::string text = "你好 SOAP";  // GBK bytes in this file's build
    ASSERT_EQ(Run("send-sms", 1, "sms",
                  {"--extra", "corp,prd", "--to", "13900000001,13900000002", "--text",
                   gbk::ToUtf8(text)}),
              0)
        << m_out.str();
    EXPECT_EQ(m_out.str().rfind("result: 0\nmessage-id: ", 0), 0u) << m_out.str();
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, text);
    EXPECT_EQ(journal[0].numbers.size(), 2u);

    // A refused submission exits 1 with the platform's state.
    EXPECT_EQ(Run("send-sms", 1, "sms", {"--to", "13900000001", "--text", "x"}, "wrong"), 1);
    EXPECT_NE(m_out.str().rfind("result: ", 0), std::string::npos);
    EXPECT_EQ(m_out.str().find("result: 0\n"), std::string::npos) << m_out.str();
}

TEST_F(ChannelAdaptersTest, MmsSendsTheSnapshotOnEmayAndCellhttp) {
    for (int channel : {0, 6}) {
        std::size_t before = m_sandbox.Journal().size();
        ASSERT_EQ(Run("send-mms", channel, "mms",
                      {"--to", "13900000001,13900000002", "--document", m_document}),
                  0)
            << channel << "\n"
            << m_out.str();
        EXPECT_EQ(m_out.str(), "result: 0\n") << channel;
        auto journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), before + 1) << channel;
        EXPECT_EQ(journal.back().numbers.size(), 2u) << channel;
    }
    EXPECT_EQ(m_sandbox.Balance(sandbox::kSoapEmay, kAccount), 8);

    // Refused by the platform: the code is shown and the exit status says so.
    EXPECT_EQ(Run("send-mms", 0, "mms", {"--to", "13900000001", "--document", m_document}, "wrong"),
              1);
    EXPECT_NE(m_out.str(), "result: 0\n");
}

TEST_F(ChannelAdaptersTest, MmsBalanceOfEveryMmsChannel) {
    for (int channel : {0, 1, 2, 4, 5, 6}) {
        EXPECT_EQ(Run("balance", channel, "mms", {}), 0) << channel << "\n" << m_out.str();
        EXPECT_EQ(m_out.str(), "balance: 10\n") << channel;
    }
    EXPECT_EQ(Run("balance", 6, "mms", {}, "wrong"), 1);
    EXPECT_EQ(m_out.str(), "error: balance query failed\n");
}

TEST_F(ChannelAdaptersTest, SdkChannelNeedsItsLibraryInTheProgramFolder) {
    // Without the library the box the channel raises becomes an error line.
    EXPECT_EQ(Run("balance", 0, "sms", {}), 1);
    EXPECT_EQ(m_out.str(), "error: " + gbk::ToUtf8("未找到动态库:EUCPComm.DLL!") + "\n");

    fs::copy_file(MERVANE_EUCP_LIBRARY, m_home / ESAPI_Proxy::kLibraryName);
    EXPECT_EQ(Run("send-sms", 0, "sms", {"--to", "13900000001", "--text", "hi"}), 0) << m_out.str();
    EXPECT_EQ(m_out.str(), "result: 1\n");
    ASSERT_EQ(m_sandbox.Journal().size(), 1u);
}

// The library answers amounts; the probe counts messages: amount / price, to the nearest one.
TEST_F(ChannelAdaptersTest, SdkBalanceIsCountedInMessages) {
    fs::copy_file(MERVANE_EUCP_LIBRARY, m_home / ESAPI_Proxy::kLibraryName);
    struct Case {
        const char* price;
        int exit;
        const char* output;
    };
    const Case cases[] = {
        {"0.10", 0, "balance: 10\n"},
        // 0.70 / 0.07 is just under 10 in binary: truncating alone would say 9.
        {"0.07", 0, "balance: 10\n"},
        {"0.00", 1, "error: balance query failed\n"},
    };
    for (const Case& c : cases) {
        m_sandbox.SetSetting(sandbox::kEucpProvider, "Price", c.price);
        EXPECT_EQ(Run("balance", 0, "sms", {}), c.exit) << c.price;
        EXPECT_EQ(m_out.str(), c.output) << c.price;
    }
    EXPECT_EQ(Run("balance", 0, "sms", {}, "wrong"), 1);
    EXPECT_EQ(m_out.str(), "result: 10\nerror: " + gbk::ToUtf8("服务器返回:客户端注册失败") + "\n");
}

// One SMS of each HTTP/SOAP SMS channel not covered above, scheduled and with an extension
// code, as the provider journals it; then the same with a wrong password.
TEST_F(ChannelAdaptersTest, SmsSendsOfGdhttpMdAndHongshu) {
    // GBK bytes in this file's build; no "&": two of these providers take the text unescaped.
    const std::string text = "短信 测试";
    struct Case {
        int channel;
        std::string provider;
        std::vector<std::string> extra;
        const char* accepted;  // the result line
        bool hasMessageId;
        const char* sendTime;  // as the provider received it
        const char* refused;   // the whole output with a wrong password
    };
    const Case cases[] = {
        {2, "CGdhttpSMS", {}, "result: 0", true, "20301231235959", "result: 4\n"},
        {4, sandbox::kSoapMd, {}, "result: 1", true, "2030-12-31 23:59:59", "result: -2\n"},
        // Hongshu takes no send time; its service code is the extra field.
        {5, "CHongshuhttp", {"--extra", "svc"}, "result: 1", false, "", "result: -2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        std::vector<std::string> more = {
            "--to",   "13900000001,13900000002", "--text", gbk::ToUtf8(text),
            "--time", "20301231235959",          "--ext",  "12"};
        more.insert(more.end(), c.extra.begin(), c.extra.end());
        const std::size_t before = m_sandbox.Journal().size();
        ASSERT_EQ(Run("send-sms", c.channel, "sms", more), 0) << m_out.str();
        auto journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), before + 1);
        const auto& sent = journal.back();
        EXPECT_EQ(sent.provider, c.provider);
        EXPECT_EQ(sent.account, kAccount);
        EXPECT_EQ(sent.numbers, (std::vector<std::string>{"13900000001", "13900000002"}));
        EXPECT_EQ(sent.text, text);
        EXPECT_EQ(sent.sendTime, c.sendTime);
        EXPECT_EQ(sent.extension, "12");
        std::string output = std::string(c.accepted) + "\n";
        if (c.hasMessageId) output += "message-id: " + sent.messageId + "\n";
        EXPECT_EQ(m_out.str(), output);
        EXPECT_EQ(m_sandbox.Balance(c.provider, kAccount), 8);

        EXPECT_EQ(Run("send-sms", c.channel, "sms", more, "wrong"), 1);
        EXPECT_EQ(m_out.str(), c.refused);
        EXPECT_EQ(m_sandbox.Journal().size(), before + 1);
    }
}

// The snapshot on every MMS channel the tests above leave out, plus Emay scheduled: what each
// prints, what the provider journals, and what a wrong password gives.
TEST_F(ChannelAdaptersTest, MmsSendsOfEveryOtherChannel) {
    struct Case {
        int channel;
        std::string provider;
        std::vector<std::string> extra;
        const char* idKey;     // the key of the id line, empty for none
        const char* sendTime;  // as the provider received it
        const char* extension;
        std::string refused;  // the whole output with a wrong password, empty: not checked
    };
    const Case cases[] = {
        // Emay is given the scheduled minute.
        {0, sandbox::kSoapEmay, {"--time", "20301231235959"}, "", "203012312359", "", ""},
        {1, sandbox::kSoapImobileMms, {"--extra", "corp,prd"}, "message-id", "", "", "result: 1\n"},
        {2,
         "CGdhttpSMS",
         {"--ext", "12"},
         "message-id",
         "",
         "12",
         "result: 1001\nerror: " + gbk::ToUtf8("用户名或密码错误") + "\n"},
        {4,
         sandbox::kSoapMd,
         {"--time", "20301231235959"},
         "message-id",
         "2030-12-31 23:59:59",
         "",
         "result: 1\nerror: " + gbk::ToUtf8("帐号/密码不正确！") + "\n"},
        {5,
         "CHongshuhttp",
         {"--extra", "yw"},
         "mms-id",
         "",
         "",
         "result: 1\nerror: " + gbk::ToUtf8("用户名或者密码错误！") + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        std::vector<std::string> more = {"--to", "13900000001,13900000002", "--document",
                                         m_document};
        more.insert(more.end(), c.extra.begin(), c.extra.end());
        const std::size_t before = m_sandbox.Journal().size();
        ASSERT_EQ(Run("send-mms", c.channel, "mms", more), 0) << m_out.str();
        auto journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), before + 1);
        const auto& sent = journal.back();
        EXPECT_EQ(sent.provider, c.provider);
        EXPECT_EQ(sent.account, kAccount);
        EXPECT_EQ(sent.numbers, (std::vector<std::string>{"13900000001", "13900000002"}));
        EXPECT_EQ(sent.text, "晨报");
        EXPECT_EQ(sent.sendTime, c.sendTime);
        EXPECT_EQ(sent.extension, c.extension);
        std::string output = "result: 0\n";
        if (*c.idKey) output += std::string(c.idKey) + ": " + sent.messageId + "\n";
        EXPECT_EQ(m_out.str(), output);
        EXPECT_EQ(m_sandbox.Balance(c.provider, kAccount), 8);
        EXPECT_TRUE(fs::exists(m_document));

        if (c.refused.empty()) continue;
        EXPECT_EQ(Run("send-mms", c.channel, "mms", more, "wrong"), 1);
        EXPECT_EQ(m_out.str(), c.refused);
        EXPECT_EQ(m_sandbox.Journal().size(), before + 1);
    }
}

// Hongshu takes at most 100 numbers per delivery against one upload; a delivery refused
// half-way exits 1 after the numbers already delivered.
TEST_F(ChannelAdaptersTest, HongshuDeliversAnUploadInHundreds) {
    std::string numbers;
    for (int i = 0; i < 150; ++i) numbers += (i ? "," : "") + std::to_string(13900000000LL + i);
    const std::vector<std::string> more = {"--to",     numbers,   "--document",
                                           m_document, "--extra", "yw"};
    m_sandbox.AddAccount("CHongshuhttp", {"bulk", kPassword, "", 1000});
    ASSERT_EQ(Run("send-mms", 5, "mms", more, kPassword, "bulk"), 0) << m_out.str();
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].numbers.size(), 100u);
    EXPECT_EQ(journal[0].numbers.front(), "13900000000");
    EXPECT_EQ(journal[1].numbers.size(), 50u);
    EXPECT_EQ(journal[1].numbers.back(), "13900000149");
    EXPECT_EQ(journal[0].messageId, journal[1].messageId);
    EXPECT_EQ(m_out.str(), "result: 0\nmms-id: " + journal[0].messageId + "\n");

    m_sandbox.AddAccount("CHongshuhttp", {"short", kPassword, "", 120});
    EXPECT_EQ(Run("send-mms", 5, "mms", more, kPassword, "short"), 1);
    journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[2].numbers.size(), 100u);
    EXPECT_EQ(m_out.str(), "result: 1\nmms-id: " + journal[2].messageId +
                               "\nerror: " + gbk::ToUtf8("余额不足！") + "\n");
}

// Replies of the SDK channel, of Gdhttp (on its MMS side) and of Md: one line each, then none;
// a poll the server fails exits 1 and leaves the replies waiting.
TEST_F(ChannelAdaptersTest, RepliesOfSdkGdhttpAndMd) {
    fs::copy_file(MERVANE_EUCP_LIBRARY, m_home / ESAPI_Proxy::kLibraryName);
    struct Case {
        int channel;
        const char* kind;
        std::string provider;
        const char* prefix;  // lines before the count
        bool keepsDestId;
        std::string failed;  // the whole output of a poll answered with status 500
    };
    const Case cases[] = {
        {0, "sms", sandbox::kEucpProvider, "result: 1\n", false,
         "result: 101\ncount: 0\nerror: " + gbk::ToUtf8("网络故障") + "\n"},
        {2, "mms", "CGdhttpSMS", "", false, "count: 0\nerror: replies query failed\n"},
        {4, "sms", sandbox::kSoapMd, "", true, "count: 0\nerror: replies query failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        m_sandbox.AddReply(c.provider,
                           {kAccount, "13900000001", "10657", "收到 ok", "20261213101112"});
        // A line break or a tab in a reply must not split its line or its fields.
        m_sandbox.AddReply(c.provider,
                           {kAccount, "13900000002", "10658", "好\r\n了\t!", "20261213101113"});
        ASSERT_EQ(Run("replies", c.channel, c.kind, {}), 0) << m_out.str();
        EXPECT_EQ(m_out.str(),
                  std::string(c.prefix) + "count: 2\n" + "reply: 20261213101112\t13900000001\t" +
                      (c.keepsDestId ? "10657" : "") + "\t" + gbk::ToUtf8("收到 ok") +
                      "\nreply: 20261213101113\t13900000002\t" + (c.keepsDestId ? "10658" : "") +
                      "\t" + gbk::ToUtf8("好") + "\\r\\n" + gbk::ToUtf8("了") + "\\t!\n");
        EXPECT_EQ(m_sandbox.PendingReplies(c.provider), 0u);
        ASSERT_EQ(Run("replies", c.channel, c.kind, {}), 0);
        EXPECT_EQ(m_out.str(), std::string(c.prefix) + "count: 0\n");

        m_sandbox.AddReply(c.provider, {kAccount, "13900000003", "", "x", "20261213101114"});
        m_sandbox.SetFault(c.provider, {.status = 500});
        EXPECT_EQ(Run("replies", c.channel, c.kind, {}), 1);
        EXPECT_EQ(m_out.str(), c.failed);
        m_sandbox.ClearFaults();
        EXPECT_EQ(m_sandbox.PendingReplies(c.provider), 1u);
        m_sandbox.TakeReplies(c.provider, kAccount, 10);
    }
}

}  // namespace
}  // namespace mervane::cli
