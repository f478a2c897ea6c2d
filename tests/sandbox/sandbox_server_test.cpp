/*
 * Exercises SandboxServer end to end over real loopback HTTP. The lifecycle tests each build their
 * own server and cover repeated start and stop, masked passwords in log lines, Stop during a
 * delayed answer, providers sharing one port, and a port already in use. SandboxStateTest uses the
 * shared fixture to check the journal file, service id and app key checks, and reply and report
 * queues that are handed out once. PortHolder finds free ports, while Has and Count search
 * response bodies for markers.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/digest.h"
#include "common/files.h"
#include "common/gbk.h"
#include "sandbox/http_mms_providers.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace mervane::sandbox::test {
namespace {

const std::string kTeng = "CTengmediahttpSMS";
const std::string kYili = "CYilixiongfengSMS";
const std::string kHezhong = "CHezhongsizhuanghttpSMS";
const std::string kQiji = "CQijitongxunhttpSMS";

// A balance query with the fixture's account and password. The provider answers with the bare
// balance as the whole body.
std::string TengBalancePath() { return "/Balance.asp?CORPID=1&USERNAME=acct&PASSWORD=secret"; }

// A listening socket on a free loopback port; closed by the destructor.
class PortHolder {
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. On
    // any failure m_port stays 0, which callers check with ASSERT_GT.
    PortHolder() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::listen(m_socket, 1) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~PortHolder() { Close(); }
    // Close resets m_socket to -1, so a later call or the destructor never closes the descriptor
    // twice.
    void Close() {
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// A port nobody listens on right now.
int FreePort() {
    // The holder closes on return, so the port is free only until something else binds it. The
    // caller should use it at once.
    PortHolder holder;
    return holder.Port();
}

bool Has(const std::string& body, const std::string& marker) {
    return body.find(marker) != std::string::npos;
}

// Each search resumes one byte past the previous hit, so overlapping matches count too:
// Count("aaa", "aa") is 2.
std::size_t Count(const std::string& body, const std::string& marker) {
    std::size_t n = 0;
    for (std::size_t at = body.find(marker); at != std::string::npos;
         at = body.find(marker, at + 1)) {
        ++n;
    }
    return n;
}

TEST(SandboxServerLifecycle, StartsAndStopsTwice) {
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    sandbox.AddAccount(kTeng, {kAccount, kPassword, "", 5});
    // Two rounds show that Start works again after Stop. After each Stop, Port reports 0 and the
    // old port refuses connections.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(sandbox.Start());
        int port = sandbox.Port(kTeng, "Server");
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        auto result = client.Get(TengBalancePath());
        ASSERT_TRUE(result) << "round " << round;
        EXPECT_EQ(result->body, "5");
        sandbox.Stop();
        EXPECT_EQ(sandbox.Port(kTeng, "Server"), 0);
        EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get(TengBalancePath()));
    }
}

TEST(SandboxServerLifecycle, LogNeverShowsAPassword) {
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    sandbox.AddAccount(kTeng, {kAccount, kPassword, "", 5});
    std::vector<std::string> lines;
    std::mutex guard;
    sandbox.SetLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(guard);
        lines.push_back(line);
    });
    ASSERT_TRUE(sandbox.Start());
    ASSERT_TRUE(httplib::Client("127.0.0.1", sandbox.Port(kTeng, "Server")).Get(TengBalancePath()));
    sandbox.Stop();
    // One request gives exactly one log line. That line must keep the user name but replace the
    // password value with ***.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("USERNAME=acct&PASSWORD=***"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("secret"), std::string::npos) << lines[0];
}

// Every provider's way of carrying a password: query fields of any spelling, and the path of
// Qijitongxun's balance request.
TEST(SandboxServerLifecycle, LogMasksThePasswordOfEveryProvider) {
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    AddHttpMmsProviders(sandbox);
    std::vector<std::string> lines;
    std::mutex guard;
    sandbox.SetLogger([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(guard);
        lines.push_back(line);
    });
    ASSERT_TRUE(sandbox.Start());
    // shown is the fragment that must appear in the logged line. For the path case it includes the
    // arrow that follows the target, so the masked segment is checked up to its end.
    struct Case {
        const char* provider;
        const char* server;
        const char* method;
        const char* target;
        const char* shown;
    } cases[] = {
        {"CHelisizhonghttpSMS", "Server", "GET", "/service.asmx/GetBalance?Id=1&Name=a&Psw=secret",
         "Name=a&Psw=***"},
        {"CBaixinhttpSMS", "Server", "GET", "/GetBalance.asp?Account=a&Password=secret",
         "Account=a&Password=***"},
        {"CZhongshanghttpSMS", "BalanceServer", "GET", "/sms/api?ec_password=secret&ec_user_id=a",
         "?ec_password=***&ec_user_id=a"},
        {"CHongshuhttp", "SmsServer", "GET", "/sms_send2.do?corp_id=a&corp_pwd=secret",
         "corp_id=a&corp_pwd=***"},
        {"CHongshuhttp", "MmsBalanceServer", "POST",
         "/mmsServer2/queryBalance?user_id=a&user_pwd=secret", "user_id=a&user_pwd=***"},
        {"CCellhttp", "SmsServer", "POST",
         "/CASServer/SmsAPI/QueryUserInfo.jsp?userid=a&PASSWORD=secret", "userid=a&PASSWORD=***"},
        {kQiji.c_str(), "Server", "GET", "/ismsp-is/service/query/balance/a/secret",
         "/ismsp-is/service/query/balance/a/*** -> "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        httplib::Client client("127.0.0.1", sandbox.Port(c.provider, c.server));
        const auto result = std::string(c.method) == "GET"
                                ? client.Get(c.target)
                                : client.Post(c.target, "", "text/plain");
        ASSERT_TRUE(result);
        // The logger takes the same mutex, so lines is read under it. Requests go one at a time
        // and each returns before the next, so the newest line is this request's.
        std::lock_guard<std::mutex> lock(guard);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.shown), std::string::npos) << lines.back();
        EXPECT_EQ(lines.back().find("secret"), std::string::npos) << lines.back();
    }
    sandbox.Stop();
}

TEST(SandboxServerLifecycle, StopCutsAWaitingAnswerShort) {
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    // The fault holds the provider's answer back for delayMs.
    Fault slow;
    slow.delayMs = 600000;
    sandbox.SetFault(kTeng, slow);
    ASSERT_TRUE(sandbox.Start());
    // The port is read once when the thread is created and captured by value.
    std::thread request([port = sandbox.Port(kTeng, "Server")] {
        httplib::Client client("127.0.0.1", port);
        client.Get(TengBalancePath());
    });
    // The pause lets the request reach the server and start waiting before Stop runs. The client's
    // result is ignored because the connection is cut.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Would hang for ten minutes if the wait ignored Stop.
    sandbox.Stop();
    request.join();
    EXPECT_FALSE(sandbox.Running());
}

TEST(SandboxServerLifecycle, ProvidersOnOnePortAreToldApartByPath) {
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    sandbox.AddAccount(kTeng, {kAccount, kPassword, "", 7});
    sandbox.AddAccount(kYili, {kAccount, kPassword, "", 9});
    // FreePort returns a port that has just been released, so both providers can be pinned to one
    // known number.
    int port = FreePort();
    ASSERT_GT(port, 0);
    // With both servers on the same port, Start opens one listener that has to route requests by
    // path.
    sandbox.SetPort(kTeng, "Server", port);
    sandbox.SetPort(kYili, "Server", port);
    ASSERT_TRUE(sandbox.Start());
    EXPECT_EQ(sandbox.Port(kTeng, "Server"), port);
    EXPECT_EQ(sandbox.Port(kYili, "Server"), port);

    httplib::Client client("127.0.0.1", port);
    auto teng = client.Get(TengBalancePath());
    // This provider receives the password passed through Md5Hex and ToLowerHex rather than in
    // plain text.
    auto yili = client.Get("/qxt/surplus?user=acct&password=" + ToLowerHex(Md5Hex(kPassword)));
    ASSERT_TRUE(teng);
    ASSERT_TRUE(yili);
    EXPECT_EQ(teng->body, "7");
    EXPECT_EQ(yili->body, "ok:sms:9");

    // On a shared port, a path no provider claims yields 404, and a known path with the wrong
    // method yields 405.
    auto unknown = client.Get("/nowhere");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    auto wrongMethod = client.Post("/qxt/surplus", "", "text/plain");
    ASSERT_TRUE(wrongMethod);
    EXPECT_EQ(wrongMethod->status, 405);
}

TEST(SandboxServerLifecycle, ABusyPortIsNamedAndTheOthersStillServe) {
    // The occupant keeps listening for the whole test, so binding its port must fail.
    PortHolder occupant;
    int busy = occupant.Port();
    ASSERT_GT(busy, 0);
    SandboxServer sandbox;
    AddHttpSmsProviders(sandbox);
    sandbox.AddAccount(kTeng, {kAccount, kPassword, "", 3});
    sandbox.SetPort("CBaixinhttpSMS", "Server", busy);

    // Start returns false when a port cannot be bound, yet the other servers still start. Failures
    // lists each failed port with the provider/server names that wanted it.
    EXPECT_FALSE(sandbox.Start());
    auto failures = sandbox.Failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].port, busy);
    EXPECT_EQ(failures[0].servers, std::vector<std::string>{"CBaixinhttpSMS/Server"});
    EXPECT_EQ(sandbox.Port("CBaixinhttpSMS", "Server"), 0);

    auto result =
        httplib::Client("127.0.0.1", sandbox.Port(kTeng, "Server")).Get(TengBalancePath());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "3");
}

class SandboxStateTest : public SandboxTest {};

TEST_F(SandboxStateTest, JournalFileGetsOneGbkLinePerSubmission) {
    // The file is removed first, so a leftover file cannot add lines to the count.
    auto path = std::filesystem::temp_directory_path() /
                ("sandbox_journal_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    m_sandbox.SetJournalFile(path);
    auto client = ClientFor(kTeng, "Server");
    // The text contains a tab and is sent percent-encoded. A reply starting with "1:" counts as
    // accepted.
    auto result = client->Get(
        "/?CORPID=1&USERNAME=acct&PASSWORD=secret&EXTNO=&MOBILE=13800000001"
        "&CONTENT=" +
        PercentEncodeAll("短信\t测试") + "&sendtime=");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->body.rfind("1:", 0), 0u) << result->body;

    auto text = files::ReadFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(text);
    // One submission gives one CRLF-ended line of tab-separated fields. The tab inside the text is
    // escaped as backslash-t so it cannot split a field.
    EXPECT_EQ(Count(*text, "\r\n"), 1u);
    EXPECT_TRUE(Has(*text, "\tCTengmediahttpSMS\tServer\tacct\t13800000001\t"));
    EXPECT_TRUE(Has(*text, "短信\\t测试\r\n")) << *text;
}

TEST_F(SandboxStateTest, ServiceIdIsCheckedWhenTheAccountNamesOne) {
    // The third field, 77, is the service id. The balance comes back only when Channel matches it;
    // a mismatch gets -1.
    m_sandbox.AddAccount("CBaixinhttpSMS", {kAccount, kPassword, "77", 4});
    auto client = ClientFor("CBaixinhttpSMS", "Server");
    auto good = client->Get("/GetBalance.asp?Account=acct&Password=secret&Channel=77");
    auto bad = client->Get("/GetBalance.asp?Account=acct&Password=secret&Channel=78");
    ASSERT_TRUE(good);
    ASSERT_TRUE(bad);
    EXPECT_EQ(good->body, "4");
    EXPECT_EQ(bad->body, "-1");
}

TEST_F(SandboxStateTest, ZhongshangChecksAConfiguredAppKeyAndServesEachOperationOnItsServer) {
    // Once AppKey is set, a balance request must carry the same ec_app_key. Only the matching
    // request gets the balance text with the fixture's 10.
    m_sandbox.SetSetting("CZhongshanghttpSMS", "AppKey", "1234567890");
    auto balance = ClientFor("CZhongshanghttpSMS", "BalanceServer");
    std::string query = "&encoding=utf-8&ec_password=secret&ec_user_id=acct&productNo=1";
    auto good = balance->Get("/sms/api?ec_method=ec.sms.seebalance&ec_app_key=1234567890" + query);
    auto bad = balance->Get("/sms/api?ec_method=ec.sms.seebalance&ec_app_key=1111111111" + query);
    ASSERT_TRUE(good);
    ASSERT_TRUE(bad);
    EXPECT_TRUE(Has(good->body, gbk::ToUtf8("余额还剩10"))) << good->body;
    EXPECT_FALSE(Has(bad->body, gbk::ToUtf8("余额还剩")));

    // Submissions belong to the other server.
    auto misrouted = balance->Post("/smsgbk/api?ec_method=ec.sms.send", "phone=1",
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(misrouted);
    EXPECT_EQ(misrouted->status, 404);
}

TEST_F(SandboxStateTest, HezhongServersShareAccountsAndHandRepliesOutOnce) {
    auto first = ClientFor(kHezhong, "Server1");
    auto second = ClientFor(kHezhong, "Server2");
    auto sent = first->Post("/sms.aspx?action=send&userid=1&account=acct&password=secret",
                            "&mobile=13800000001&content=hi&sendTime=&checkcontent=0",
                            "application/x-www-form-urlencoded");
    // A send through Server1 spends one unit of the starting 10, and Server2 then reports 9. Both
    // servers therefore read the same account store.
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Has(sent->body, "<returnstatus>Success</returnstatus>")) << sent->body;
    auto overage = second->Post("/sms.aspx?action=overage&userid=1&account=acct&password=secret",
                                "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(overage);
    EXPECT_TRUE(Has(overage->body, "<overage>9</overage>")) << overage->body;

    // Three replies are queued: one for acct, one for another account and one with an empty
    // account. The poll returns the first and third.
    m_sandbox.AddReply(kHezhong,
                       {kAccount, "13900000009", "106581", "收到，谢谢", "20261213101112"});
    m_sandbox.AddReply(kHezhong, {"someone-else", "13900000008", "106582", "x", "20261213101113"});
    m_sandbox.AddReply(kHezhong, {"", "13900000007", "106583", "好", "20261213101114"});
    std::string poll = "/callApi.aspx?action=query&userid=1&account=acct&password=secret";
    auto replies = second->Post(poll, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(replies);
    EXPECT_EQ(Count(replies->body, "<callbox>"), 2u) << replies->body;
    // The compact timestamp comes back split into date and time, with dashes, colons and a space.
    EXPECT_TRUE(Has(replies->body,
                    "<mobile>13900000009</mobile>\n<taskid>106581</taskid>\n"
                    "<content>" +
                        gbk::ToUtf8("收到，谢谢") +
                        "</content>\n<receivetime>2026-12-13 10:11:12"
                        "</receivetime>"))
        << replies->body;
    EXPECT_TRUE(Has(replies->body, "<mobile>13900000007</mobile>"));

    // Returned replies are removed from the queue, so polling again yields nothing.
    auto again = second->Post(poll, "", "application/x-www-form-urlencoded");
    ASSERT_TRUE(again);
    EXPECT_EQ(Count(again->body, "<callbox>"), 0u);
    EXPECT_EQ(m_sandbox.PendingReplies(kHezhong), 1u);  // the other account's

    // A wrong password is refused with returnstatus Faild, spelled as the server spells it.
    auto refused = second->Post("/callApi.aspx?action=query&userid=1&account=acct&password=no", "",
                                "application/x-www-form-urlencoded");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(Has(refused->body, "<returnstatus>Faild</returnstatus>"));
}

// Size caps how many items a poll returns, and Type selects replies with 0 or reports with 1, as
// the test below uses them.
std::string QijiPoll(const std::string& password, int size, int type) {
    const std::string time = "1213101112";
    // The hashed input is account, nine NUL bytes, password and timestamp. std::string(9, '\0')
    // keeps the NULs, which a string literal would cut off. Of the lowercase hex digest, the 16
    // characters from offset 8 are kept.
    std::string digest =
        ToLowerHex(Md5Hex(std::string(kAccount) + std::string(9, '\0') + password + time))
            .substr(8, 16);
    return std::string("<MoSmsRequestMessage>\n\t<MessageBody>\n") + "\t\t<Size>" +
           std::to_string(size) + "</Size>\n" + "\t\t<Type>" + std::to_string(type) + "</Type>\n" +
           "\t</MessageBody>\n\t<MessageHeader>\n" + "\t\t<Digest>" + digest + "</Digest>\n" +
           "\t\t<ServiceCode>acct</ServiceCode>\n" + "\t\t<Timestamp>" + time + "</Timestamp>\n" +
           "\t\t<Version>1.0</Version>\n" + "\t</MessageHeader>\n</MoSmsRequestMessage>\n";
}

TEST_F(SandboxStateTest, QijitongxunHandsOutRepliesUpToTheAskedSizeAndReportsOnce) {
    const std::string path = "/ismsp-is/service/deliverSmsService/deliver";
    m_sandbox.AddReply(kQiji, {"", "13900000009", "1065801", "回复一", "20261213101112"});
    m_sandbox.AddReply(kQiji, {"", "13900000008", "1065802", "回复二", "20261213101113"});
    m_sandbox.AddReport(kQiji, {"", "42", "13800000001", "DELIVRD", "2612131010", "2612131011"});
    auto client = ClientFor(kQiji, "Server");

    // Size 1 returns only the first queued reply, with its text Base64-encoded. The second reply
    // waits for the next poll.
    auto first = client->Post(path, QijiPoll(kPassword, 1, 0), "application/xml");
    ASSERT_TRUE(first);
    EXPECT_TRUE(Has(first->body, "<ErrorCode>1000</ErrorCode>"));
    EXPECT_EQ(Count(first->body, "<SendContent>"), 1u);
    EXPECT_TRUE(Has(first->body, "<content>" + Base64Encode("回复一") + "</content>"))
        << first->body;
    EXPECT_TRUE(Has(first->body, "<destid>1065801</destid>"));
    EXPECT_TRUE(Has(first->body, "<recvdate>2026-12-13 10:11:12</recvdate>"));
    EXPECT_TRUE(Has(first->body, "<srcid>13900000009</srcid>"));

    auto second = client->Post(path, QijiPoll(kPassword, 100, 0), "application/xml");
    ASSERT_TRUE(second);
    EXPECT_EQ(Count(second->body, "<SendContent>"), 1u);
    EXPECT_TRUE(Has(second->body, "<srcid>13900000008</srcid>"));

    // A digest built from the wrong password is refused with code 2001 and leaves the report
    // queued.
    auto wrongDigest = client->Post(path, QijiPoll("wrong", 100, 1), "application/xml");
    ASSERT_TRUE(wrongDigest);
    EXPECT_TRUE(Has(wrongDigest->body, "<ErrorCode>2001</ErrorCode>"));
    EXPECT_EQ(m_sandbox.PendingReports(kQiji), 1u);

    auto reports = client->Post(path, QijiPoll(kPassword, 100, 1), "application/xml");
    ASSERT_TRUE(reports);
    EXPECT_EQ(Count(reports->body, "<SendContent>"), 1u);
    // The content field is the report's second, fourth, fifth and sixth fields joined by commas.
    // usercode is the polling account even though the report's account is empty.
    EXPECT_TRUE(Has(reports->body, "<content>42,DELIVRD,2612131010,2612131011</content>"))
        << reports->body;
    EXPECT_TRUE(Has(reports->body, "<srcid>13800000001</srcid>"));
    EXPECT_TRUE(Has(reports->body, "<usercode>acct</usercode>"));

    // Reports, like replies, are handed out only once.
    auto empty = client->Post(path, QijiPoll(kPassword, 100, 1), "application/xml");
    ASSERT_TRUE(empty);
    EXPECT_EQ(Count(empty->body, "<SendContent>"), 0u);
}

TEST_F(SandboxStateTest, YilixiongfengTellsFailCodesFromErrorTexts) {
    auto client = ClientFor(kYili, "Server");
    std::string path = "/qxt/smssendernew?user=acct&password=" + ToLowerHex(Md5Hex(kPassword)) +
                       "&tele=13800000001&msg=" + PercentEncodeAll("a&b") +
                       "&extno=&type=2&addseqno=";
    // With refusal set, the send answers "error:" followed by that text.
    Fault text;
    text.refusal = "内容含违禁词";
    m_sandbox.SetFault(kYili, text);
    auto error = client->Post(path, "", "application/xml");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->body, "error:" + gbk::ToUtf8("内容含违禁词"));

    // After ClearFault the same request is accepted and journaled once.
    m_sandbox.ClearFault(kYili);
    auto ok = client->Post(path, "", "application/xml");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->body.rfind("ok:", 0), 0u);
    // The percent-encoded "&" arrives as part of the text.
    ASSERT_EQ(m_sandbox.Journal().size(), 1u);
    EXPECT_EQ(m_sandbox.Journal()[0].text, "a&b");
}

}  // namespace
}  // namespace mervane::sandbox::test
