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
        std::string section;
        for (const auto& [provider, server] : m_sandbox.Servers()) {
            if (provider != section) ini << "[" << (section = provider) << "]\r\n";
            ini << server << "=http://127.0.0.1:" << m_sandbox.Port(provider, server) << "\r\n";
        }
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
            const char* password = kPassword) {
        std::vector<std::string> args = {"--home",     m_home.string(),
                                         "channel",    operation,
                                         "--channel",  std::to_string(channel),
                                         "--kind",     kind,
                                         "--account",  kAccount,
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
    EXPECT_EQ(Run("balance", 0, "sms", {}), 0) << m_out.str();
    EXPECT_EQ(m_out.str(), "balance: 1.00\n");
    EXPECT_EQ(Run("send-sms", 0, "sms", {"--to", "13900000001", "--text", "hi"}), 0) << m_out.str();
    EXPECT_EQ(m_out.str(), "result: 1\n");
    ASSERT_EQ(m_sandbox.Journal().size(), 1u);
}

}  // namespace
}  // namespace mervane::cli
