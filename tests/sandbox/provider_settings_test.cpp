/*
 * Checks ApplyProviderSettings, which reads an INI file of per-provider sections into a
 * SandboxServer and returns notes for lines it could not apply. Keys that name a server set that
 * server's requested port from their address, other keys become settings, and the offset argument
 * is added to default ports. Each test writes its own file, and TearDown deletes it.
 */
#include "sandbox/provider_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sandbox/http_sms_providers.h"

namespace mervane::sandbox::test {
namespace {

class ProviderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run in parallel from sharing one
        // file.
        m_path = std::filesystem::temp_directory_path() /
                 ("sandbox_providers_" + std::to_string(::getpid()) + ".ini");
        AddHttpSmsProviders(m_sandbox);
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    void Write(const std::string& text) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    std::filesystem::path m_path;
    SandboxServer m_sandbox;
};

TEST_F(ProviderSettingsTest, MissingFileGivesEveryServerItsDefaultPortShifted) {
    // With no file there is nothing to note, and the offset of 20000 is added to every server's
    // default port.
    auto notes = ApplyProviderSettings(m_sandbox, m_path, 20000);
    EXPECT_TRUE(notes.empty());
    for (const auto& s : HttpSmsServers()) {
        EXPECT_EQ(m_sandbox.RequestedPort(s.provider, s.server), s.defaultPort + 20000)
            << s.provider << "/" << s.server;
    }
}

TEST_F(ProviderSettingsTest, AddressesNameThePortOrLeaveTheFixedOne) {
    Write(
        "[CHezhongsizhuanghttpSMS]\r\n"
        "Server1=http://127.0.0.1:19009/\r\n"
        "Server2=https://localhost\r\n"
        "Server3=http://gateway.example.com:10888\r\n"
        "[CZhongshanghttpSMS]\r\n"
        "SendServer=http://127.0.0.1:x\r\n"
        "AppKey=1234567890\r\n");
    // With offset 0 the ports are literal. Server1 takes 19009 from its URL, and Server2 has no
    // port, so it keeps its default of 10016. Server3 names a non-local host and is disabled with
    // a note. The unparsable port x keeps 8081 and adds a second note.
    auto notes = ApplyProviderSettings(m_sandbox, m_path, 0);
    const std::string hz = "CHezhongsizhuanghttpSMS";
    EXPECT_EQ(m_sandbox.RequestedPort(hz, "Server1"), 19009);
    EXPECT_EQ(m_sandbox.RequestedPort(hz, "Server2"), 10016);
    EXPECT_TRUE(m_sandbox.Disabled(hz, "Server3"));
    EXPECT_FALSE(m_sandbox.Disabled(hz, "Server1"));
    EXPECT_EQ(m_sandbox.RequestedPort("CZhongshanghttpSMS", "SendServer"), 8081);
    EXPECT_EQ(m_sandbox.Setting("CZhongshanghttpSMS", "AppKey"), "1234567890");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("gateway.example.com"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("bad address"), std::string::npos) << notes[1];
}

}  // namespace
}  // namespace mervane::sandbox::test
