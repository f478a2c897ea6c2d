/*
 * Drives the sandbox's SOAP services over real HTTP and checks their answers by searching the
 * reply bodies for substrings, so element order and spelling in a reply matter. SetUp adds the
 * SOAP services, gives each of the four providers an account "acct" with password "secret" and a
 * figure of 10, which the tests read back as the balance, and only then starts the server. Post
 * wraps one operation in a SOAP 1.1 envelope and sends it to that provider's own port. The tests
 * cover result wrapping, journalling and charging of a submission, the digested password of
 * kSoapMd, client faults for bad requests, and the check on a multimedia container.
 */
#include "sandbox/soap_services.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "common/digest.h"
#include "common/gbk.h"
#include "sandbox/sandbox_server.h"

namespace mervane::sandbox {
namespace {

// kNsA is the operation namespace for most calls; the imobile MMS SubmitMms call is accepted only
// under kNsB, which BadRequestsGetA500Fault shows by sending it under kNsA.
constexpr const char* kNsA = "http://tempuri.org/";
constexpr const char* kNsB = "http://tempuri.org/MmsWebInterface/";

class SoapServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddSoapServices(m_sandbox);
        for (const auto& provider : {kSoapEmay, kSoapImobileMms, kSoapImobileSms, kSoapMd})
            m_sandbox.AddAccount(provider, {"acct", "secret", "", 10});
        // A failed Start is a fatal failure in SetUp, so gtest skips the test body instead of
        // posting to a server that is not running.
        ASSERT_TRUE(m_sandbox.Start());
    }
    void TearDown() override { m_sandbox.Stop(); }

    // Posts one wrapped operation; params is the XML of the parameters (UTF-8).
    httplib::Result Post(const std::string& provider, const std::string& path,
                         const std::string& op, const std::string& ns, const std::string& params) {
        // Each provider has its own port, looked up on every call, so a fresh client is made per
        // request.
        httplib::Client client("127.0.0.1", m_sandbox.Port(provider, kSoapServer));
        // A read timeout of 5 seconds keeps a hung service from stalling the suite; a timeout
        // leaves the Result false, which the callers' ASSERT_TRUE catches.
        client.set_read_timeout(5, 0);
        // The operation element declares ns as its default namespace, so the parameter elements
        // inherit it; params is pasted in unescaped, so callers must escape their own text.
        std::string body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><" +
            op + " xmlns=\"" + ns + "\">" + params + "</" + op + "></soap:Body></soap:Envelope>";
        httplib::Headers headers{{"SOAPAction", "\"" + ns + op + "\""}};
        return client.Post(path, headers, body, "text/xml; charset=utf-8");
    }

    SandboxServer m_sandbox;
};

TEST_F(SoapServicesTest, AnswersCarryTheResponseAndResultElements) {
    auto answer =
        Post(kSoapEmay, "/MMSCenterInterface/MMS.asmx", "GetMMSCount", kNsA,
             "<userName>acct</userName><password>secret</password><sendType>1</sendType>");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // The Result element sits directly inside the Response element, which repeats the namespace of
    // the request, and carries the balance of 10 given in SetUp.
    EXPECT_NE(answer->body.find("<GetMMSCountResponse xmlns=\"http://tempuri.org/\">"
                                "<GetMMSCountResult>10</GetMMSCountResult>"),
              std::string::npos);

    answer = Post(kSoapImobileSms, "/submitdata/Service.asmx", "Sm_GetRemain", kNsA,
                  "<sname>acct</sname><spwd>secret</spwd><scorpid>c</scorpid><sprdid>p</sprdid>");
    ASSERT_TRUE(answer);
    // The imobile SMS services answer with a structure of State and Remain instead of a bare
    // number.
    EXPECT_NE(answer->body.find("<Sm_GetRemainResult><State>0</State><Remain>10</Remain>"),
              std::string::npos);
}

// Two recipients in one sdst, and a message whose "<", "&" and ">" go through the XML as entities.
TEST_F(SoapServicesTest, SubmissionsAreJournalledAsText) {
    // "<" and "&" arrive escaped and are journalled as the text they stand for.
    auto answer = Post(kSoapImobileSms, "/submitdata/Service.asmx", "g_Submit", kNsA,
                       "<sname>acct</sname><spwd>secret</spwd><scorpid/><sprdid/>"
                       "<sdst>13900000001,13900000002</sdst><smsg>" +
                           gbk::ToUtf8("你好") + " &lt;&amp;&gt;</smsg>");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    // MsgID 1 because this is the first submission the fresh sandbox sees.
    EXPECT_NE(answer->body.find("<State>0</State><MsgID>1</MsgID>"), std::string::npos)
        << answer->body;
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    // The journal holds GBK, like the literal in this GBK-compiled source, so the service has
    // undone both the UTF-8 of the body and the entities.
    EXPECT_EQ(journal[0].text, "你好 <&>");
    // Two recipients take the balance from 10 down to 8.
    EXPECT_EQ(m_sandbox.Balance(kSoapImobileSms, "acct"), 8);
}

TEST_F(SoapServicesTest, MdChecksTheDigestedPassword) {
    // The digest is the lowercase-hex MD5 of the account name followed by the password; the plain
    // password and a digest over the wrong password both give -2.
    const std::string digest = Md5Hex("acctsecret");
    const struct {
        std::string pwd;
        std::string result;
    } cases[] = {{digest, "10"}, {"secret", "-2"}, {Md5Hex("acctother"), "-2"}};
    for (const auto& c : cases) {
        auto answer = Post(kSoapMd, "/webservice.asmx", "balance", kNsA,
                           "<sn>acct</sn><pwd>" + c.pwd + "</pwd>");
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->body.find("<balanceResult>" + c.result + "</balanceResult>"),
                  std::string::npos)
            << c.pwd;
    }
    // Register alone takes the password itself; a second one finds the account registered.
    for (const char* expected : {"0", "-1"}) {
        auto answer = Post(kSoapMd, "/webservice.asmx", "Register", kNsA,
                           "<sn>acct</sn><pwd>secret</pwd><sign>s</sign>");
        ASSERT_TRUE(answer);
        // Only the start of the result is matched, so whatever follows the code in the element is
        // not checked.
        EXPECT_NE(answer->body.find(std::string("<RegisterResult>") + expected), std::string::npos);
    }
}

TEST_F(SoapServicesTest, BadRequestsGetA500Fault) {
    const struct {
        const char* what;
        std::string op;
        std::string ns;
    } cases[] = {
        {"wrong namespace", "SubmitMms", kNsA},
        {"unknown operation", "SchedulerSubmitMms", kNsB},
    };
    for (const auto& c : cases) {
        // The parameters are a bare "<UserID/>", so both rejections rest on the namespace and the
        // operation alone.
        auto answer =
            Post(kSoapImobileMms, "/submitdata/MmsWebInterface.asmx", c.op, c.ns, "<UserID/>");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 500) << c.what;
        // A SOAP client fault in the body accompanies status 500 in both cases.
        EXPECT_NE(answer->body.find("<soap:Fault><faultcode>soap:Client</faultcode>"),
                  std::string::npos)
            << c.what;
    }
    // A raw post with no envelope and no SOAPAction header must also give status 500, not a
    // dropped connection.
    httplib::Client client("127.0.0.1", m_sandbox.Port(kSoapMd, kSoapServer));
    auto answer = client.Post("/webservice.asmx", "not xml <", "text/xml");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
}

TEST_F(SoapServicesTest, ImobileMmsChecksTheContainer) {
    // The lengths are given explicitly so the embedded NULs stay in the strings: a name ending in
    // NUL, four bytes of length, then the data.
    std::string good = std::string("1.smil\0", 7) + std::string("\x03\0\0\0", 4) + "abc";
    // Identical to good except the length bytes, which overstate the 3 bytes of "abc" and so give
    // State 4.
    std::string bad = std::string("1.smil\0", 7) + std::string("\x09\0\0\0", 4) + "abc";
    const struct {
        std::string bytes;
        const char* state;
    } cases[] = {{good, "<State>0</State>"}, {bad, "<State>4</State>"}};
    for (const auto& c : cases) {
        auto answer = Post(kSoapImobileMms, "/submitdata/MmsWebInterface.asmx", "SubmitMms", kNsB,
                           "<UserID>acct</UserID><Password>secret</Password><CorpID/><PrdID/>"
                           "<DstID>13900000001</DstID><MmsSubject>s</MmsSubject><TmsBuffer>" +
                               Base64Encode(c.bytes) + "</TmsBuffer>");
        ASSERT_TRUE(answer);
        EXPECT_NE(answer->body.find(c.state), std::string::npos) << answer->body;
    }
    // Only the accepted submission reaches the journal, and SoapPackage gives back the very bytes
    // that were base64-encoded into TmsBuffer.
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(SoapPackage(m_sandbox, kSoapImobileMms, journal[0].messageId), good);
}

}  // namespace
}  // namespace mervane::sandbox
