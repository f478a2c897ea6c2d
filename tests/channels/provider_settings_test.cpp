/*
 * Tests ProviderSettings, which reads provider server addresses, texts, SOAP namespaces and HTTP
 * timeouts from an INI file and falls back to built-in defaults. It writes those defaults only
 * when the file is missing and rereads the file after edits. The tests also cover BaseUrl parsing.
 * The fixture gives each test its own temporary folder and removes it afterwards.
 */
#include "channels/provider_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "common/base_url.h"
#include "channels/http_client.h"
#include "common/files.h"
#include "common/ini.h"

using namespace mervane;

namespace {

class ProviderSettingsTest : public ::testing::Test {
protected:
    ProviderSettingsTest() {
        // A static counter combined with the process id keeps folders distinct between tests in
        // one run and between concurrent runs.
        static int counter = 0;
        m_folder =
            std::filesystem::temp_directory_path() /
            ("mervane_channels_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        // Clears anything left behind by an earlier run that had the same process id.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    ~ProviderSettingsTest() override {
        // Uses the error_code overload so the destructor never throws.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::filesystem::path m_folder;
};

TEST(BaseUrl, ParsesAddressesWithAndWithoutPort) {
    struct Case {
        const char* text;
        int fixedPort;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"http://sms.example.com", 8080, "http://sms.example.com:8080"},
        {"http://sms.example.com:9000", 8080, "http://sms.example.com:9000"},
        {"HTTPS://sms.example.com/", 8080, "https://sms.example.com:8080"},
        {"  10.0.0.5:81  ", 80, "http://10.0.0.5:81"},
        {"http://[::1]:6003", 80, "http://[::1]:6003"},
        {"http://[::1]", 6003, "http://[::1]:6003"},
        {"http://gw.example.com/prefix/", 80, "http://gw.example.com:80/prefix"},
        {"ftp://sms.example.com", 80, nullptr},
        {"http://", 80, nullptr},
        {"http://host:", 80, nullptr},
        {"http://host:70000", 80, nullptr},
        {"http://host:8a", 80, nullptr},
        {"http://user@host", 80, nullptr},
        {"", 80, nullptr},
    };
    for (const Case& c : cases) {
        auto url = BaseUrl::Parse(c.text, c.fixedPort);
        if (!c.expected) {
            EXPECT_FALSE(url) << c.text;
            continue;
        }
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->ToString(), c.expected) << c.text;
    }
    // With appends a path after the host and port.
    EXPECT_EQ(BaseUrl::Parse("http://h", 6003)->With("/submitdata/Service.asmx"),
              "http://h:6003/submitdata/Service.asmx");
}

TEST_F(ProviderSettingsTest, AFreshInstallationPointsEverythingAtTheSandbox) {
    ProviderSettings settings = ProviderSettings::InProgramFolder(m_folder);
    // The file lives at Parameter/providers.ini under the program folder.
    EXPECT_EQ(settings.Path(), m_folder / "Parameter" / "providers.ini");
    // Without the file: defaults.
    EXPECT_EQ(settings.Server("CHezhongsizhuanghttpSMS", "Server2"), "http://127.0.0.1:10016");
    EXPECT_EQ(settings.NamespaceA(), "http://tempuri.org/");
    EXPECT_EQ(settings.ConnectTimeoutSeconds(), 10);
    EXPECT_EQ(settings.TimeoutSeconds(), 60);

    ASSERT_TRUE(settings.WriteDefaultsIfMissing());
    auto bytes = files::ReadFile(settings.Path());
    ASSERT_TRUE(bytes);
    // The file starts with its first section and uses CRLF line endings; 42 is the length of the
    // expected text.
    EXPECT_EQ(bytes->substr(0, 42), "[CEmayMMS]\r\nServer=http://127.0.0.1:8000\r\n");
    EXPECT_NE(bytes->find("\r\n[CMdMMS]\r\nServer=http://127.0.0.1:8060\r\nProvince=\r\n"),
              std::string::npos);
    EXPECT_NE(bytes->find("\r\n[HTTP]\r\nConnectTimeout=10\r\nTimeout=60\r\n"), std::string::npos);
    // Every server reads back as the sandbox at its default port, one an ordinary user may
    // listen on, and every key was written.
    IniFile ini(settings.Path());
    for (const auto& key : ProviderSettings::ServerKeys()) {
        // Each default port must be above 1023, so the sandbox needs no privileged port.
        EXPECT_GT(key.defaultPort, 1023) << key.section;
        std::string expected = "http://127.0.0.1:" + std::to_string(key.defaultPort);
        EXPECT_EQ(ini.GetString(key.section, key.key, "missing"), expected) << key.key;
        EXPECT_EQ(settings.Server(key.section, key.key), expected) << key.key;
    }
    for (const auto& key : ProviderSettings::TextKeys())
        EXPECT_EQ(ini.GetString(key.section, key.key, "missing"), key.defaultValue) << key.key;

    // An existing file is left alone.
    ASSERT_TRUE(ini.WriteString("CGdhttpSMS", "MmsServer", "http://gd.example.com"));
    // The second call still reports success but leaves the bytes untouched, including the custom
    // MmsServer entry.
    auto before = files::ReadFile(settings.Path());
    EXPECT_TRUE(settings.WriteDefaultsIfMissing());
    EXPECT_EQ(files::ReadFile(settings.Path()), before);
}

TEST_F(ProviderSettingsTest, CustomAddressesTextsAndTimeOuts) {
    ProviderSettings settings(m_folder / "providers.ini");
    IniFile ini(settings.Path());
    {
        // Groups the writes; the closing brace ends the batch before any reads below.
        IniBatch batch(ini);
        ini.WriteString("CGdhttpSMS", "MmsServer", "http://gd.example.com");
        ini.WriteString("CGdhttpSMS", "SmsServer9000", "https://gd.example.com:443");
        ini.WriteString("CCellhttp", "SmsServer", "not a url");
        ini.WriteString("CMdMMS", "EntName", "某某公司");
        ini.WriteString("SOAP", "NamespaceB", "urn:imobile");
        ini.WriteInt("HTTP", "ConnectTimeout", 3);
        ini.WriteInt("HTTP", "Timeout", 0);
    }
    // With no port in the text, the key's default port 9070 is appended.
    EXPECT_EQ(settings.Server("CGdhttpSMS", "MmsServer"), "http://gd.example.com:9070");
    // Section and key lookup ignores case.
    EXPECT_EQ(settings.Server("cgdhttpsms", "smsserver9000"), "https://gd.example.com:443");
    // A key absent from the file falls back to the sandbox address at its own default port.
    EXPECT_EQ(settings.Server("CGdhttpSMS", "SmsServer9002"), "http://127.0.0.1:9002");
    // A broken address must not quietly send the traffic elsewhere.
    EXPECT_EQ(settings.Server("CCellhttp", "SmsServer"), "");
    EXPECT_EQ(settings.Server("CCellhttp", "NoSuchKey"), "");
    EXPECT_EQ(settings.Text("CMdMMS", "EntName"), "某某公司");
    EXPECT_EQ(settings.NamespaceB(), "urn:imobile");
    EXPECT_EQ(settings.Text("CZhongshanghttpSMS", "AppKey"), "");
    EXPECT_EQ(settings.ConnectTimeoutSeconds(), 3);
    // Timeout=0 is not accepted, so the default of 60 remains.
    EXPECT_EQ(settings.TimeoutSeconds(), 60);
    HttpClient client;
    settings.ApplyTimeouts(client);
    // ApplyTimeouts converts seconds to milliseconds: 3 becomes 3000 and 60 becomes 60000.
    EXPECT_EQ(client.ConnectTimeoutMs(), 3000);
    EXPECT_EQ(client.TimeoutMs(), 60000);
}

TEST_F(ProviderSettingsTest, AnEditOfTheFileIsSeenByTheNextReading) {
    ProviderSettings settings(m_folder / "providers.ini");
    // The copy is taken before the file exists, yet it still sees later edits, so no values are
    // captured at copy time.
    const ProviderSettings copy = settings;
    IniFile ini(settings.Path());
    ASSERT_TRUE(ini.WriteString("CBaixinhttpSMS", "Server", "http://a.example.com"));
    ASSERT_TRUE(ini.WriteInt("HTTP", "Timeout", 5));
    // A default port of 80 is appended to the bare host.
    EXPECT_EQ(settings.Server("CBaixinhttpSMS", "Server"), "http://a.example.com:80");
    EXPECT_EQ(settings.TimeoutSeconds(), 5);
    // Same length, so only the file's identity and time tell the edit apart.
    ASSERT_TRUE(ini.WriteString("CBaixinhttpSMS", "Server", "http://b.example.com"));
    ASSERT_TRUE(ini.WriteInt("HTTP", "Timeout", 7));
    // The edit keeps the same length, so the reread is triggered by the file's identity and time,
    // not its size.
    EXPECT_EQ(copy.Server("CBaixinhttpSMS", "Server"), "http://b.example.com:80");
    EXPECT_EQ(settings.Server("cbaixinhttpsms", "SERVER"), "http://b.example.com:80");
    EXPECT_EQ(copy.TimeoutSeconds(), 7);
    std::filesystem::remove(settings.Path());
    // After the file is deleted, the readings return to the defaults: port 8001 and a 60-second
    // timeout.
    EXPECT_EQ(settings.Server("CBaixinhttpSMS", "Server"), "http://127.0.0.1:8001");
    EXPECT_EQ(settings.TimeoutSeconds(), 60);
}

}  // namespace
