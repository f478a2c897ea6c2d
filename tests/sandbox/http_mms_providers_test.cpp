/*
 * Checks the sandbox's HTTP MMS providers. Each one validates the package a send carries before
 * journaling it, and a digest login must match exactly. A program's provider settings decide which
 * servers are served. Each fixture test registers the providers, gives every one of them account
 * acct/secret with balance 10, and starts the sandbox. The last test uses its own SandboxServer
 * and never starts it.
 */
#include "sandbox/http_mms_providers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/digest.h"
#include "common/gbk.h"

namespace mervane::sandbox {
namespace {

constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";

// A ZIP (stored) with one entry "mms.smil" holding "<smil/>".
std::string SmallZip() {
    // Base64Decode returns an optional. An empty string on failure is caught by the test's check
    // on the result.
    return Base64Decode(
               "UEsDBBQAAAAAAE0WjV3AcyXKBwAAAAcAAAAIAAAAbW1zLnNtaWw8c21pbC8+UEsBAhQDFAAAAAAATRaN"
               "XcBzJcoHAAAABwAAAAgAAAAAAAAAAAAAAIABAAAAAG1tcy5zbWlsUEsFBgAAAAABAAEANgAAAC0A"
               "AAAAAA==")
        .value_or("");
}

class HttpMmsProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddHttpMmsProviders(m_sandbox);
        for (const auto& provider : HttpMmsProviders()) {
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        }
        ASSERT_TRUE(m_sandbox.Start());
    }
    void TearDown() override { m_sandbox.Stop(); }

    std::unique_ptr<httplib::Client> ClientFor(const std::string& provider,
                                               const std::string& server) {
        auto client =
            std::make_unique<httplib::Client>("127.0.0.1", m_sandbox.Port(provider, server));
        // URL encoding is off, so query strings and hex fields reach the server exactly as the
        // test writes them.
        client->set_url_encode(false);
        client->set_read_timeout(5, 0);
        return client;
    }

    // seq defaults to 20 digits. The password element is Md5Hex of account then password, used as
    // Md5Hex returns it. An empty string stands for no answer.
    std::string Gdmms(const std::string& hexZip, const std::string& seq = "20260102030405123456") {
        std::string body = "<?xml version=\"1.0\" encoding=\"GBK\"?><mmsBean><seqNum>" + seq +
                           "</seqNum><username>acct</username><password>" +
                           Md5Hex(std::string(kAccount) + kPassword) +
                           "</password><extendNo></extendNo><mobiles>13800000001</mobiles>"
                           "<mmsPkg>" +
                           hexZip + "</mmsPkg></mmsBean>";
        auto res = ClientFor("CGdhttpSMS", "MmsServer")->Post("/httpmms/gdmms", body, "text/xml");
        return res ? res->body : std::string();
    }

    SandboxServer m_sandbox;
};

TEST_F(HttpMmsProvidersTest, GdhttpChecksTheArchiveBeforeJournaling) {
    std::string zip = SmallZip();
    ASSERT_FALSE(zip.empty());
    std::string ok = Gdmms(HexEncode(zip));
    EXPECT_NE(ok.find("<code>0</code>"), std::string::npos) << ok;
    // A valid package is recorded as its entry name and the MD5 of its content.
    EXPECT_EQ(m_sandbox.Setting("CGdhttpSMS", "LastPackage"), "mms.smil=" + Md5Hex("<smil/>"));

    std::string corrupt = zip;
    corrupt[corrupt.find("<smil/>")] = '[';  // CRC no longer matches
    // A checksum mismatch, non-hex data and a short sequence number are each answered with 1002.
    // None of them adds to the journal, which still holds only the first send.
    EXPECT_NE(Gdmms(HexEncode(corrupt)).find("<code>1002</code>"), std::string::npos);
    EXPECT_NE(Gdmms("ZZ").find("<code>1002</code>"), std::string::npos);
    EXPECT_NE(Gdmms(HexEncode(zip), "123").find("<code>1002</code>"), std::string::npos);
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
}

TEST_F(HttpMmsProvidersTest, GdhttpMmsWantsTheUpperCaseDigest) {
    std::string body = "<Balance><username>acct</username><password>" +
                       ToLowerHex(Md5Hex(std::string(kAccount) + kPassword)) +
                       "</password></Balance>";
    // The lower-cased digest is refused, so no balance element comes back. The Gdmms sends above
    // are accepted with Md5Hex left unchanged.
    auto res = ClientFor("CGdhttpSMS", "MmsServer")->Post("/httpmms/balance", body, "text/xml");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body.find("<balance>"), std::string::npos);
}

TEST_F(HttpMmsProvidersTest, HongshuUploadNeedsEveryAnnouncedPart) {
    auto client = ClientFor("CHongshuhttp", "MmsServer");
    // The subject travels as hex. d1=5 is sent in every request, while the fields after it vary.
    const std::string head = "id=acct&pwd=secret&subject=" + HexEncode("T") + "&d1=5";
    struct Case {
        std::string fields;
        std::string answer;
    };
    // An empty or non-hex tv1 answers -7, a request with no part fields answers -5, and tv1
    // without tt1 answers -1.
    for (const Case& c : {Case{"&tt1=txt&tv1=", "-7"}, Case{"&tt1=txt&tv1=4G", "-7"},
                          Case{"", "-5"}, Case{"&tv1=41", "-1"}}) {
        auto res = client->Post("/mmsServer/sendMms", head + c.fields,
                                "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->body, c.answer) << c.fields;
    }
    // A complete part yields an id as the whole body. The setting Mms<id> records the part name
    // and the MD5 of its decoded content.
    auto res = client->Post("/mmsServer/sendMms", head + "&tt1=txt&tv1=" + HexEncode("hi"),
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    std::string id = res->body;
    EXPECT_EQ(m_sandbox.Setting("CHongshuhttp", "Mms" + id), "1.txt=" + Md5Hex("hi"));
}

TEST_F(HttpMmsProvidersTest, CellhttpRefusesBrokenMedia) {
    std::string doc =
        "<root><userid>acct</userid><password>secret</password><numbers>13800000001</numbers>"
        "<sendtime></sendtime><title>t</title><smilx><head></head><body><par dur=\"5s\">"
        "<img region=\"Image\" src=\"1.jpg\" >not base64!</img></par></body></smilx></root>";
    auto res =
        ClientFor("CCellhttp", "MmsServer")
            ->Post("/MMSServer/SmsAPI/SendMMessage.jsp", doc, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    // Image content that is not base64 is answered with return 4, and nothing is journaled.
    EXPECT_NE(res->body.find("<root return=\"4\""), std::string::npos) << res->body;
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

TEST(HttpMmsForProgram, ServersOfAnotherHostAreNotServed) {
    // The ini uses CRLF line endings and points MmsServer at another host.
    auto ini = std::filesystem::temp_directory_path() / "mervane_cgh_providers.ini";
    std::ofstream(ini) << "[CGdhttpSMS]\r\nMmsServer=http://provider.example.com\r\n";
    SandboxServer sandbox;
    auto notes = AddHttpMmsForProgram(sandbox, ini, 0, "demo", "demo", 5);
    // The file is removed right after the call, so its settings must be read during
    // AddHttpMmsForProgram.
    std::filesystem::remove(ini);
    // The single note names the disabled server. Other servers keep their requested ports, such as
    // 8888 and 9002, and the demo account gets balance 5.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("CGdhttpSMS/MmsServer"), std::string::npos);
    EXPECT_TRUE(sandbox.Disabled("CGdhttpSMS", "MmsServer"));
    EXPECT_EQ(sandbox.RequestedPort("CHongshuhttp", "SmsBalanceServer"), 8888);
    EXPECT_EQ(sandbox.RequestedPort("CGdhttpSMS", "SmsServer9002"), 9002);
    EXPECT_EQ(sandbox.Balance("CCellhttp", "demo"), 5);
}

}  // namespace
}  // namespace mervane::sandbox
