/*
 * Drives the sandbox's control server over HTTP and checks that it reaches into the simulated SMS
 * providers. Accounts and replies created through control routes show up in a provider's own
 * answers. Sends made to a provider appear in the control journal and balance. Each test registers
 * the HTTP SMS providers and the control routes before Start, and stops the sandbox afterwards.
 * Faults set through the control route change a provider's answers until they are cleared. A
 * setting switched on directly makes a send queue one report per destination.
 */
#include "sandbox/control_routes.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "common/digest.h"
#include "common/gbk.h"
#include "sandbox/http_sms_providers.h"

namespace mervane::sandbox::test {
namespace {

constexpr const char* kForm = "application/x-www-form-urlencoded";
const std::string kHezhong = "CHezhongsizhuanghttpSMS";

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddHttpSmsProviders(m_sandbox);
        AddControlRoutes(m_sandbox);
        ASSERT_TRUE(m_sandbox.Start());
    }
    void TearDown() override { m_sandbox.Stop(); }

    // An empty form means a GET, so read-only routes carry their arguments in the path. Any other
    // form is POSTed as URL-encoded fields.
    httplib::Result Control(const std::string& path, const std::string& form) {
        httplib::Client client("127.0.0.1", m_sandbox.Port(kControlProvider, kControlServer));
        if (form.empty()) return client.Get(path);
        return client.Post(path, form, kForm);
    }
    httplib::Client Provider(const std::string& provider, const std::string& server) {
        return httplib::Client("127.0.0.1", m_sandbox.Port(provider, server));
    }

    SandboxServer m_sandbox;
};

TEST_F(ControlTest, AccountsRepliesAndJournalFromOutside) {
    // Account ops starts with balance 5. The send below to two numbers brings it to 3, which the
    // balance route reports.
    auto account = Control("/account", "provider=" + kHezhong + "&name=ops&password=pw&balance=5");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, 200);
    // UTF-8 on the control side, GBK inside.
    auto reply =
        Control("/reply", "provider=" + kHezhong + "&sender=13900000001&dest=1065&text=" +
                              PercentEncodeAll(gbk::ToUtf8("好的")) + "&time=20261213101112");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);

    // The send body starts with '&' and the query leaves userid empty. The journal check later
    // expects the server name Server1 and both numbers joined by a comma.
    auto hezhong = Provider(kHezhong, "Server1");
    auto sent = hezhong.Post("/sms.aspx?action=send&userid=&account=ops&password=pw",
                             "&mobile=13800000001,13800000002&content=" + std::string("测试") +
                                 "&sendTime=&checkcontent=0",
                             kForm);
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->body.find("<returnstatus>Success</returnstatus>"), std::string::npos);
    // Polling with action=query returns the reply queued through /reply, with its text back in
    // UTF-8.
    auto polled =
        hezhong.Post("/callApi.aspx?action=query&userid=&account=ops&password=pw", "", kForm);
    ASSERT_TRUE(polled);
    EXPECT_NE(polled->body.find("<content>" + gbk::ToUtf8("好的") + "</content>"),
              std::string::npos)
        << polled->body;

    // 5 minus 2 numbers leaves 3. The route answers the bare number followed by a newline.
    auto balance = Control("/balance?provider=" + kHezhong + "&name=ops", "");
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->body, "3\n");
    auto journal = Control("/journal", "");
    ASSERT_TRUE(journal);
    EXPECT_NE(journal->body.find("\t" + kHezhong + "\tServer1\tops\t13800000001,13800000002\t"),
              std::string::npos)
        << journal->body;
    // The journal shows the GBK content converted to UTF-8 at the end of its row.
    EXPECT_NE(journal->body.find(gbk::ToUtf8("测试") + "\n"), std::string::npos);

    // A provider name the sandbox does not know is answered with 400.
    auto unknown = Control("/reply", "provider=CNobody&sender=1");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
}

TEST_F(ControlTest, FaultsAreSetAndCleared) {
    // A status fault makes the provider answer 503 to any request, here a balance query.
    ASSERT_TRUE(Control("/fault", "provider=CTengmediahttpSMS&status=503"));
    auto teng = Provider("CTengmediahttpSMS", "Server");
    auto failed = teng.Get("/Balance.asp?CORPID=&USERNAME=x&PASSWORD=y");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 503);

    // Posting only the provider name, with no fault fields, clears the fault and answers
    // 'cleared'.
    auto cleared = Control("/fault", "provider=CTengmediahttpSMS");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->body, "cleared\n");
    // x/y is no sandbox account, so the ordinary answer is the provider's own -5. The check is
    // that a 200 answer returns once the fault is cleared.
    auto served = teng.Get("/Balance.asp?CORPID=&USERNAME=x&PASSWORD=y");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, "-5");
}

TEST_F(ControlTest, AutoReportsQueueOneDeliveryPerNumber) {
    const std::string qiji = "CQijitongxunhttpSMS";
    // AutoReports is set before the send so that the submission queues reports. The account
    // code/pw with balance 10 covers the three numbers.
    m_sandbox.SetSetting(qiji, "AutoReports", "1");
    m_sandbox.AddAccount(qiji, {"code", "pw", "", 10});
    std::string time = "1213101112";
    // MD5 is taken over the service code, nine zero bytes, the password and the timestamp. The
    // lower-case hex is cut to the 16 characters starting at offset 8.
    std::string digest =
        ToLowerHex(Md5Hex(std::string("code") + std::string(9, '\0') + "pw" + time)).substr(8, 16);
    std::string body = "<MtSmsRequestMessage><MessageHeader><Digest>" + digest +
                       "</Digest><ServiceCode>code</ServiceCode><Timestamp>" + time +
                       "</Timestamp></MessageHeader><MessageBody><destIds>1,2,3</destIds>"
                       "<content>" +
                       Base64Encode("hi") +
                       "</content><TotalSize>3</TotalSize></MessageBody></MtSmsRequestMessage>";
    auto sent =
        Provider(qiji, "Server").Post("/ismsp-is/service/mtSmsService/mt", body, "application/xml");
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->body.find("<ErrorCode>1000</ErrorCode>"), std::string::npos) << sent->body;
    // Three destination ids give three pending reports, one per number.
    EXPECT_EQ(m_sandbox.PendingReports(qiji), 3u);
}

}  // namespace
}  // namespace mervane::sandbox::test
