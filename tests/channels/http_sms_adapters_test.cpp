/*
 * Tests the HTTP SMS adapters against two kinds of server. StubProvider is a LocalServer that
 * records every request and replies with a preset answer; ProvidersIni writes a temporary
 * providers.ini that points each adapter's section at the stub's port. sandbox::SandboxServer
 * emulates the providers and journals what each received. The ProviderCases table drives checks
 * that every adapter shares: balance, a bad status, a network that is down and a slow server.
 * Per-provider tests then pin the exact request targets and bodies, and the mapping from answer
 * text to result code, id and error text.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/helisizhong_http_sms.h"
#include "channels/hezhongsizhuang_http_sms.h"
#include "channels/qijitongxun_http_sms.h"
#include "channels/tengmedia_http_sms.h"
#include "channels/yilixiongfeng_sms.h"
#include "channels/zhongshang_http_sms.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "local_server.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"

using namespace mervane;

namespace {

// Content types for the stub's answers. kUtf8Text is the default, and kGbkText is used where an
// adapter reads the answer as GBK.
constexpr const char* kUtf8Text = "text/plain; charset=utf-8";
constexpr const char* kGbkText = "text/plain; charset=gbk";

// One provider stand-in: records every request and answers with what the test set.
class StubProvider {
public:
    // One request as the stub received it. target is compared byte for byte, so any change in
    // parameter order or escaping shows up.
    struct Seen {
        std::string method;
        std::string target;  // as it came on the wire, query undecoded
        std::string body;
        std::string contentType;
    };

    StubProvider() {
        // The handler is shared by every GET and POST route. It records the request and copies the
        // delay while holding m_mutex, then fills in the answer.
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(
                {req.method, req.target, req.body, req.get_header_value("Content-Type")});
            int delay = m_delayMs;
            res.status = m_status;
            res.set_content(m_answer, m_contentType);
            if (delay > 0) {
                // The lock is released during the sleep so that the test thread can still call
                // Last, Requests or Answer while a response is held back. Re-locking keeps
                // lock_guard's unlock at scope end balanced.
                m_mutex.unlock();
                m_server.Sleep(delay);
                m_mutex.lock();
            }
        };
        // The ".*" pattern matches every path, so whatever target an adapter builds reaches this
        // handler.
        m_server.Http().Get(".*", handler);
        m_server.Http().Post(".*", handler);
        m_server.Start();
    }

    int Port() const { return m_server.Port(); }
    // The new answer, content type and status apply from the next request on.
    void Answer(std::string body, const char* contentType = kUtf8Text, int status = 200) {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(body);
        m_contentType = contentType;
        m_status = status;
    }
    // GBK text sent as UTF-8, for the answers the adapters read as text.
    void AnswerUtf8(const std::string& gbkText) { Answer(gbk::ToUtf8(gbkText)); }
    void Delay(int ms) { m_delayMs = ms; }
    // With no request recorded yet, this returns a Seen with empty strings.
    Seen Last() {
        std::lock_guard lock(m_mutex);
        return m_seen.empty() ? Seen{} : m_seen.back();
    }
    std::size_t Requests() {
        std::lock_guard lock(m_mutex);
        return m_seen.size();
    }

private:
    LocalServer m_server;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::string m_answer;
    std::string m_contentType = kUtf8Text;
    int m_status = 200;
    int m_delayMs = 0;
};

// A temporary program folder whose providers.ini points every HTTP SMS server at one port;
// the three servers of CHezhongsizhuanghttpSMS are told apart by a path prefix.
class ProvidersIni {
public:
    explicit ProvidersIni(int port, const std::string& extra = "") {
        char pattern[] = "/tmp/mervane-adapters-XXXXXX";
        // mkdtemp replaces the X's in pattern in place and returns the new folder's path.
        m_folder = mkdtemp(pattern);
        std::filesystem::create_directories(m_folder / "Parameter");
        std::string base = "http://127.0.0.1:" + std::to_string(port);
        std::ofstream ini(m_folder / "Parameter" / "providers.ini", std::ios::binary);
        // These six adapters read one Server key each, and all of them get the bare base URL.
        for (const char* section :
             {"CBaixinhttpSMS", "CBojinkejiSMS", "CHelisizhonghttpSMS", "CQijitongxunhttpSMS",
              "CTengmediahttpSMS", "CYilixiongfengSMS"})
            ini << "[" << section << "]\r\nServer=" << base << "\r\n";
        // The three servers differ only in path prefix, so a test can tell from the target which
        // one was chosen.
        ini << "[CHezhongsizhuanghttpSMS]\r\nServer1=" << base << "/s1\r\nServer2=" << base
            << "/s2\r\nServer3=" << base << "/s3\r\n";
        // Balance and send go to separate prefixes, /b and /s. AppKey comes back in the requests
        // as ec_app_key=1234567890.
        ini << "[CZhongshanghttpSMS]\r\nBalanceServer=" << base << "/b\r\nSendServer=" << base
            << "/s\r\nAppKey=1234567890\r\n";
        // extra is appended after every section, so it can add keys or sections of its own.
        ini << extra;
    }
    ~ProvidersIni() { std::filesystem::remove_all(m_folder); }

    // Each call builds fresh settings from the folder, and the adapters read providers.ini from
    // there.
    ProviderSettings Settings() const { return ProviderSettings::InProgramFolder(m_folder); }

private:
    std::filesystem::path m_folder;
};

// A loopback port nobody listens on.
int ClosedPort() {
    // Binding to port zero lets the kernel choose a free loopback port, and closing the socket
    // leaves no listener on it. Errors from these calls are not checked.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

template <typename Adapter>
Adapter Make(const ProviderSettings& settings, int timeoutMs = 0) {
    Adapter adapter(settings);
    adapter.m_strAccount = "acct";
    adapter.m_strPassword = "pw";
    adapter.m_strMobiles = "13800000001,13800000002";
    if constexpr (requires { adapter.m_strServiceId; }) adapter.m_strServiceId = "svc";
    if (timeoutMs > 0) adapter.Exchange().SetTimeoutsMs(timeoutMs, timeoutMs);
    return adapter;
}

std::string Id(const char* buffer, std::size_t size) {
    // strnlen stops at the first NUL or at size, so a buffer filled to the brim with no terminator
    // still gives exactly size characters. For example, a 20-character id in a char[20] comes back
    // as 20 characters.
    return std::string(buffer, strnlen(buffer, size));
}

// m_provider is declared first, so its server is already running when m_ini's initializer asks for
// its port.
class HttpSmsAdapterTest : public ::testing::Test {
protected:
    StubProvider m_provider;
    ProvidersIni m_ini{m_provider.Port()};
    ProviderSettings Settings() const { return m_ini.Settings(); }
};

// ---- What every adapter shares: balance, and the three ways an exchange can fail ----------

struct ProviderCase {
    const char* name;
    // The target includes the query exactly as sent, with nothing decoded.
    std::string balanceTarget;  // the exact request of a balance query
    const char* balanceMethod;
    std::string goodBalance;  // GBK answer text
    std::int64_t goodCount;
    std::string badBalance;  // an answer that gives FALSE
    // Every check presets the count to 9, so 9 here means a bad answer leaves the count alone, and
    // 0 means the adapter resets it.
    std::int64_t countAfterBad;
    std::function<bool(const ProviderSettings&, std::int64_t&, int)> balance;
    // Submits once; returns the code and the error text (if the adapter has one).
    std::function<int(const ProviderSettings&, int, std::string&)> submit;
    // The result when no answer arrives at all, because of refusal or time-out.
    int noAnswerCode;
    // The result when the provider answers with a status other than 200.
    int badStatusCode;
    std::string errorTextOnFailure;  // what the out text holds after a failed exchange
};

template <typename Adapter>
auto BalanceOf() {
    // Each call builds a fresh adapter, so no state carries over from one exchange to the next.
    return [](const ProviderSettings& settings, std::int64_t& count, int timeoutMs) {
        auto adapter = Make<Adapter>(settings, timeoutMs);
        return adapter.GetSMSBalance(count);
    };
}

std::vector<ProviderCase> ProviderCases() {
    // Yilixiongfeng sends the password as the lowercase hex MD5 of "pw", never as plain text.
    const std::string pwMd5 = ToLowerHex(Md5Hex("pw"));
    // Bojinkeji asks for its balance by POST with commandID=2, while its submission uses
    // commandID=3. Hezhongsizhuang goes to /s3 because "acct" has none of the account prefixes
    // that pick /s1 or /s2.
    return {
        {"Baixin", "/GetBalance.asp?Account=acct&Password=pw&Channel=svc", "GET", "1234", 1234,
         "-5", 0, BalanceOf<CBaixinhttpSMS>(),
         [](const ProviderSettings& s, int t, std::string&) {
             return Make<CBaixinhttpSMS>(s, t).SubmitSMS("", "hi", "", "");
         },
         100, 101, ""},
        {"Bojinkeji", "/CPDXT/SendSms?commandID=2&username=acct&password=pw", "POST",
         "return=0&SURPLUScount=77", 77, "return=1&SURPLUScount=77", 9, BalanceOf<CBojinkejiSMS>(),
         [](const ProviderSettings& s, int t, std::string&) {
             char id[20] = {};
             return Make<CBojinkejiSMS>(s, t).SubmitSMS("", "hi", id, "", "");
         },
         -1, -1, ""},
        {"Helisizhong", "/service.asmx/GetBalance?Id=svc&Name=acct&Psw=pw", "GET",
         "<Result><State>1</State><Balance>500</Balance></Result>", 500,
         "<Result><State>-1</State><Balance>500</Balance></Result>", 9,
         BalanceOf<CHelisizhonghttpSMS>(),
         [](const ProviderSettings& s, int t, std::string& error) {
             char id[20] = {};
             return Make<CHelisizhonghttpSMS>(s, t).SubmitSMS("", "hi", id, "", "", error);
         },
         100, 101, "网络错误！"},
        {"Hezhongsizhuang", "/s3/sms.aspx?action=overage&userid=svc&account=acct&password=pw",
         "POST",
         "<returnsms>\n<returnstatus>Sucess</returnstatus>\n<overage>321</overage></returnsms>",
         321, "<returnsms>\n<returnstatus>Faild</returnstatus>\n<overage>0</overage></returnsms>",
         0, BalanceOf<CHezhongsizhuanghttpSMS>(),
         [](const ProviderSettings& s, int t, std::string& error) {
             char id[20] = {};
             return Make<CHezhongsizhuanghttpSMS>(s, t).SubmitSMS("", "hi", id, "", "", error);
         },
         100, 101, "网络错误！"},
        {"Qijitongxun", "/ismsp-is/service/query/balance/svc/pw", "GET",
         "<r><status>1</status><data>4000</data></r>", 4000,
         "<r><status>0</status><data>4000</data></r>", 9, BalanceOf<CQijitongxunhttpSMS>(),
         [](const ProviderSettings& s, int t, std::string&) {
             char id[20] = {};
             return Make<CQijitongxunhttpSMS>(s, t).SubmitSMS("", "hi", id, "", "01");
         },
         100, 101, ""},
        {"Tengmedia", "/Balance.asp?CORPID=svc&USERNAME=acct&PASSWORD=pw", "GET", "88", 88, "-3", 0,
         BalanceOf<CTengmediahttpSMS>(),
         [](const ProviderSettings& s, int t, std::string&) {
             char id[64] = {};
             return Make<CTengmediahttpSMS>(s, t).SubmitSMS("", "hi", id, "", "01");
         },
         100, 101, ""},
        {"Zhongshang",
         "/b/sms/api?ec_method=ec.sms.seebalance&ec_app_key=1234567890&encoding=utf-8"
         "&ec_password=pw&ec_user_id=acct&productNo=svc",
         "GET", "{\"success\":true,\"msg\":\"余额还剩250条\"}", 250,
         "{\"success\":false,\"msg\":\"用户名或密码错误\"}", 9, BalanceOf<CZhongshanghttpSMS>(),
         [](const ProviderSettings& s, int t, std::string& error) {
             char id[64] = {};
             return Make<CZhongshanghttpSMS>(s, t).SubmitSMS("", "hi", id, "", "", error);
         },
         100, 101, "网络错误！"},
        {"Yilixiongfeng", "/qxt/surplus?user=acct&password=" + pwMd5, "GET", "ok:sms:66", 66,
         "error:user", 9, BalanceOf<CYilixiongfengSMS>(),
         [](const ProviderSettings& s, int t, std::string&) {
             char id[64] = {};
             return Make<CYilixiongfengSMS>(s, t).SubmitSMS("", "hi", id, "", "01");
         },
         100, 101, ""},
    };
}

// For each provider: a good answer must give the expected count through the exact method and
// target, and a bad answer must give false and countAfterBad.
TEST_F(HttpSmsAdapterTest, BalanceRequestAndAnswersOfEveryProvider) {
    for (const auto& c : ProviderCases()) {
        SCOPED_TRACE(c.name);
        m_provider.AnswerUtf8(c.goodBalance);
        std::int64_t count = 9;
        EXPECT_TRUE(c.balance(Settings(), count, 0));
        EXPECT_EQ(count, c.goodCount);
        EXPECT_EQ(m_provider.Last().method, c.balanceMethod);
        EXPECT_EQ(m_provider.Last().target, c.balanceTarget);

        m_provider.AnswerUtf8(c.badBalance);
        count = 9;
        EXPECT_FALSE(c.balance(Settings(), count, 0));
        EXPECT_EQ(count, c.countAfterBad);

        // A status other than 200 is a failure whatever the body says.
        m_provider.Answer(gbk::ToUtf8(c.goodBalance), kUtf8Text, 500);
        count = 9;
        EXPECT_FALSE(c.balance(Settings(), count, 0));
        // A status failure leaves the count untouched.
        EXPECT_EQ(count, 9);
    }
}

TEST_F(HttpSmsAdapterTest, SubmissionAnsweredWithBadStatus) {
    // One 503 answer is set for the whole loop and applies to every provider.
    m_provider.Answer("server trouble", kUtf8Text, 503);
    for (const auto& c : ProviderCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Adapters without an error-text parameter ignore error, so for them it stays empty.
        EXPECT_EQ(c.submit(Settings(), 0, error), c.badStatusCode);
        // The two that preset "网络错误！" keep it; the others write it only where they say.
        EXPECT_EQ(error, c.errorTextOnFailure);
    }
}

// A plain TEST with no stub: the ini points every section at a closed port. The 2000 ms limit only
// bounds the wait; the connection is refused at once.
TEST(HttpSmsAdapterNetworkTest, NetworkDownGivesTheNoAnswerResults) {
    ProvidersIni ini(ClosedPort());
    for (const auto& c : ProviderCases()) {
        SCOPED_TRACE(c.name);
        std::int64_t count = 9;
        EXPECT_FALSE(c.balance(ini.Settings(), count, 2000));
        // An exchange that fails leaves the count as it was.
        EXPECT_EQ(count, 9);
        std::string error;
        EXPECT_EQ(c.submit(ini.Settings(), 2000, error), c.noAnswerCode);
        EXPECT_EQ(error, c.errorTextOnFailure);
    }
}

TEST_F(HttpSmsAdapterTest, SlowProviderIsGivenUpOnInTime) {
    // Each stub answer is held back 3000 ms, ten times the 300 ms limit each adapter gets below.
    m_provider.Delay(3000);
    m_provider.Answer("1000");
    for (const auto& c : ProviderCases()) {
        SCOPED_TRACE(c.name);
        long long start = MonotonicMs();
        std::string error;
        EXPECT_EQ(c.submit(Settings(), 300, error), c.noAnswerCode);
        std::int64_t count = 9;
        EXPECT_FALSE(c.balance(Settings(), count, 300));
        // Both calls for one provider must finish in under 2500 ms, less than a single held-back
        // answer, so neither may wait for the stub.
        EXPECT_LT(MonotonicMs() - start, 2500);
    }
}

TEST(HttpSmsAdapterSettingsTest, UnreadableServerSettingNeverGoesElsewhere) {
    ProvidersIni bad(1);
    auto settings = bad.Settings();
    // The ini is overwritten with only a Tengmedia section whose Server URL cannot be parsed. No
    // other server is left to fall back on, and the submission must end with the no-answer code
    // 100.
    std::ofstream(settings.Path(), std::ios::binary)
        << "[CTengmediahttpSMS]\r\nServer=http://[bad\r\n";
    auto adapter = Make<CTengmediahttpSMS>(settings, 500);
    char id[64] = {};
    EXPECT_EQ(adapter.SubmitSMS("", "hi", id, "", ""), 100);
}

// ---- Provider by provider: requests as written and each result family ---------------------

TEST_F(HttpSmsAdapterTest, BaixinEncodesTheTextAndReadsOnlyNumbers) {
    auto adapter = Make<CBaixinhttpSMS>(Settings());
    // A provider answer of "0" maps to result 1; the cases below show that other numbers pass
    // through unchanged.
    m_provider.Answer("0");
    EXPECT_EQ(adapter.SubmitSMS("20261213101010", "测试&x", "", ""), 1);
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    // The GBK bytes and the "&" of the text travel percent-encoded, inside "Content".
    EXPECT_EQ(seen.target,
              "/SendSms.asp?Account=acct&Password=pw&Content=%B2%E2%CA%D4%26x"
              "&Channel=svc");
    // The numbers travel in the form body, with the comma percent-encoded as %2C.
    EXPECT_EQ(seen.body, "Phones=13800000001%2C13800000002");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");

    struct Case {
        std::string answer;
        int code;
    } cases[] = {
        {"-2", -2},
        {"17", 17},
        {" 0\r\n", 1},
        // Not a number: no word of the provider's, never success.
        {"", 0},
        {"<html>busy</html>", 0},
        {"-", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_provider.Answer(c.answer);
        EXPECT_EQ(adapter.SubmitSMS("", "hi", "", ""), c.code);
    }
}

TEST_F(HttpSmsAdapterTest, BojinkejiAcceptsOnlyWithReturnZeroAndASequenceId) {
    auto adapter = Make<CBojinkejiSMS>(Settings());
    struct Case {
        std::string answer;
        int code;
        std::string id;
    } cases[] = {
        {"return=0&seqID=1234567890123456789012345", 0, "12345678901234567890"},
        {"return=0&seqID=42", 0, "42"},
        {"return=0", -1, ""},
        {"return=3&info=balance", 3, ""},  // the provider's refusal number is kept
        {"unexpected", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_provider.Answer(c.answer);
        char id[20] = {};
        // The send time passed here does not appear in the target checked below.
        EXPECT_EQ(adapter.SubmitSMS("20261213101010", "a b", id, "", ""), c.code);
        EXPECT_EQ(Id(id, sizeof id), c.id);
    }
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    // Every parameter is in the query, and the blank of "a b" is sent as %20. The POST carries no
    // body at all.
    EXPECT_EQ(seen.target,
              "/CPDXT/SendSms?commandID=3&username=acct&password=pw"
              "&mobile=13800000001%2C13800000002&content=a%20b&needReport=1&split=false");
    EXPECT_EQ(seen.body, "");
}

TEST_F(HttpSmsAdapterTest, HelisizhongRequestJoinsNumbersBySemicolonAndEncodesUtf8) {
    auto adapter = Make<CHelisizhonghttpSMS>(Settings());
    m_provider.AnswerUtf8("<r><State>1</State><Id>98765</Id></r>");
    char id[20] = {};
    std::string failed;
    // The 14-digit send time is sent as Timestamp in epoch seconds, so one second past the epoch
    // start gives 1.
    EXPECT_EQ(adapter.SubmitSMS("19700101000001", "你好 a&b", id, "", "", failed), 1);
    EXPECT_EQ(Id(id, sizeof id), "98765");
    // SubmitSMS rewrites m_strMobiles in the adapter itself, joining the numbers with ';'.
    EXPECT_EQ(adapter.m_strMobiles, "13800000001;13800000002");
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target,
              "/service.asmx/SendMessage?Id=svc&Name=acct&Psw=pw"
              "&Message=%E4%BD%A0%E5%A5%BD%20a%26b&Phone=13800000001%3B13800000002&Timestamp=1");
    // This content type is sent even on a GET.
    EXPECT_EQ(seen.contentType, "text/xml;charset=utf-8");

    adapter.SubmitSMS("", "x", id, "", "", failed);
    // An empty send time gives Timestamp=0.
    EXPECT_TRUE(m_provider.Last().target.ends_with("&Timestamp=0"));
    // 1000000000 epoch seconds is 2001-09-09 01:46:40 UTC, so the digits are read as UTC.
    EXPECT_EQ(CHelisizhonghttpSMS::WireTimestamp("20010909014640"), "1000000000");
}

// A raw '+' would reach the provider as a blank.
TEST_F(HttpSmsAdapterTest, InternationalNumbersKeepTheirPlusOnTheWire) {
    char id[20] = {};
    std::string failed;
    auto helisizhong = Make<CHelisizhonghttpSMS>(Settings());
    helisizhong.m_strMobiles = "+8613800000001,13800000002";
    m_provider.AnswerUtf8("<r><State>1</State><Id>1</Id></r>");
    helisizhong.SubmitSMS("", "x", id, "", "", failed);
    // The plus must arrive as %2B, with the separator encoded after it.
    EXPECT_NE(m_provider.Last().target.find("&Phone=%2B8613800000001%3B13800000002&"),
              std::string::npos)
        << m_provider.Last().target;

    auto bojinkeji = Make<CBojinkejiSMS>(Settings());
    bojinkeji.m_strMobiles = "+8613800000001,+8613800000002";
    m_provider.Answer("return=0&seqID=1");
    bojinkeji.SubmitSMS("", "x", id, "", "");
    EXPECT_NE(m_provider.Last().target.find("&mobile=%2B8613800000001%2C%2B8613800000002&"),
              std::string::npos)
        << m_provider.Last().target;
}

TEST_F(HttpSmsAdapterTest, HelisizhongAnswerCodes) {
    struct Case {
        std::string answer;
        int code;
        std::string id;
        std::string failed;
    } cases[] = {
        {"<r><Id>5</Id><State>1</State></r>", 103, "", "网络错误！"},  // Id only before State
        {"<r><State>-13</State><FailPhone>13800000002</FailPhone></r>", -13, "", "13800000002"},
        {"<r><State>-13</State><FailPhone>13800000002,139", -13, "", "13800000002,139"},
        {"<r><State>-4</State></r>", -4, "", "网络错误！"},
        {"<html>busy</html>", 102, "", "网络错误！"},
    };
    auto adapter = Make<CHelisizhonghttpSMS>(Settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_provider.AnswerUtf8(c.answer);
        char id[20] = {};
        std::string failed;
        EXPECT_EQ(adapter.SubmitSMS("", "x", id, "", "", failed), c.code);
        EXPECT_EQ(Id(id, sizeof id), c.id);
        EXPECT_EQ(failed, c.failed);
    }
}

TEST_F(HttpSmsAdapterTest, HezhongsizhuangChoosesTheServerByAccountName) {
    m_provider.AnswerUtf8(
        "<returnsms><returnstatus>Success</returnstatus><overage>1</overage>"
        "</returnsms>");
    struct Case {
        const char* account;
        const char* prefix;
    } cases[] = {{"kpz-a", "/s1/"}, {"kpz1-a", "/s2/"}, {"kpz", "/s3/"}, {"other", "/s3/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        // A fresh adapter for each account, because the server is picked from m_strAccount at
        // request time.
        auto adapter = Make<CHezhongsizhuanghttpSMS>(Settings());
        adapter.m_strAccount = c.account;
        std::int64_t count = 0;
        EXPECT_TRUE(adapter.GetSMSBalance(count));
        EXPECT_TRUE(m_provider.Last().target.starts_with(c.prefix)) << m_provider.Last().target;
    }
}

TEST_F(HttpSmsAdapterTest, HezhongsizhuangSubmission) {
    auto adapter = Make<CHezhongsizhuanghttpSMS>(Settings());
    m_provider.AnswerUtf8(
        "<?xml version=\"1.0\"?>\n<returnsms>\n<returnstatus>Success</returnstatus>\n"
        "<message>ok</message>\n<remainpoint>10</remainpoint>\n"
        "<taskID>T123456789012345678901</taskID>\n</returnsms>");
    char id[20] = {};
    std::string error;
    EXPECT_EQ(adapter.SubmitSMS("20261213101112", "内容&x", id, "", "", error), 0);
    // The 21-character taskID is cut to the 20 characters the buffer holds.
    EXPECT_EQ(Id(id, sizeof id), "T1234567890123456789");
    EXPECT_EQ(error, "网络错误！");  // set on entry, left when the provider has no complaint
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    // The credentials travel in the query even though the request is a POST; the message itself
    // goes in the form body.
    EXPECT_EQ(seen.target, "/s3/sms.aspx?action=send&userid=svc&account=acct&password=pw");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
    // The form's values go out as UTF-8, each percent-encoded.
    EXPECT_EQ(seen.body,
              "&mobile=13800000001%2C13800000002&content=%E5%86%85%E5%AE%B9%26x"
              "&sendTime=2026%2D12%2D13%2010%3A11%3A12&checkcontent=0");

    adapter.SubmitSMS("", "x", id, "", "", error);
    // An empty send time leaves sendTime empty in the form.
    EXPECT_TRUE(m_provider.Last().body.ends_with("&sendTime=&checkcontent=0"));

    struct Case {
        std::string answer;
        std::string error;
    } refusals[] = {
        {"<returnsms><returnstatus>Faild</returnstatus><message>余额不足</message></returnsms>",
         "余额不足"},
        // "Sucess" is good only for the balance.
        {"<returnsms><returnstatus>Sucess</returnstatus><message>m</message><taskID>1</taskID>"
         "</returnsms>",
         "m"},
        // Good status but the task id lies outside the element.
        {"<returnsms><returnstatus>Success</returnstatus></returnsms><taskID>1</taskID>",
         "网络错误！"},
        {"<returnsms><returnstatus>Success</returnstatus>", "网络错误！"},
        {"no xml at all", "网络错误！"},
    };
    // Every refusal returns -1 with no id. The provider's message, when there is one, replaces the
    // preset error text.
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.answer);
        m_provider.AnswerUtf8(c.answer);
        char none[20] = {};
        std::string text;
        EXPECT_EQ(adapter.SubmitSMS("", "x", none, "", "", text), -1);
        EXPECT_EQ(text, c.error);
        EXPECT_EQ(Id(none, sizeof none), "");
    }
}

std::string CallBox(const std::string& mobile, const std::string& task, const std::string& content,
                    const std::string& time) {
    // Builds one reply element laid out the way the adapter's parser reads it.
    return "<callbox>\n<mobile>" + mobile + "</mobile>\n<taskid>" + task + "</taskid>\n<content>" +
           content + "</content>\n<receivetime>" + time + "</receivetime>\n</callbox>\n";
}

TEST_F(HttpSmsAdapterTest, HezhongsizhuangRepliesSkipIncompleteBlocksAndStopAtTheCap) {
    std::string answer =
        "<returnsms>\n" + CallBox("13900000001", "t1", "你好", "2026-12-13 08:09:10") +
        CallBox("13900000002", "t2", "bad time", "2026-02-30 08:09:10") +
        "<callbox><mobile>13900000003</mobile><taskid>t3</taskid>"
        "<receivetime>2026-12-13 08:09:10</receivetime></callbox>\n" +
        CallBox("13900000004", "t4", "second", "2026/1/2 3:04") + "</returnsms>\n" +
        CallBox("13900000005", "t5", "outside", "2026-12-13 08:09:10");
    m_provider.AnswerUtf8(answer);
    auto adapter = Make<CHezhongsizhuanghttpSMS>(Settings());
    ReceivedBuffer buffer;
    // FetchReplies appends to the buffer and returns nothing the test checks; buffer.Count() is
    // what is checked.
    adapter.FetchReplies(buffer);
    EXPECT_EQ(m_provider.Last().target,
              "/s3/callApi.aspx?action=query&userid=svc&account=acct&password=pw");
    EXPECT_EQ(m_provider.Last().method, "POST");
    ASSERT_EQ(buffer.Count(), 2);
    EXPECT_EQ(buffer.At(0).mobile, "13900000001");
    EXPECT_EQ(buffer.At(0).destId, "t1");
    EXPECT_EQ(buffer.At(0).content, "你好");
    EXPECT_EQ(buffer.At(0).time, "20261213080910");
    EXPECT_EQ(buffer.At(1).mobile, "13900000004");
    // The slash date with single-digit parts becomes 14 digits, with the missing seconds filled in
    // as 00.
    EXPECT_EQ(buffer.At(1).time, "20260102030400");

    // Appending stops at the capacity.
    ReceivedBuffer nearlyFull;
    for (int i = 0; i < ReceivedBuffer::kCapacity - 1; ++i) nearlyFull.Append({"1", "x", "t", "d"});
    // One free slot takes the first valid reply; the second valid reply is dropped.
    adapter.FetchReplies(nearlyFull);
    EXPECT_EQ(nearlyFull.Count(), ReceivedBuffer::kCapacity);
    EXPECT_EQ(nearlyFull.At(ReceivedBuffer::kCapacity - 1).mobile, "13900000001");
}

// The digest and the time stamp of a Qijitongxun request must belong together.
void ExpectSignedHeader(const std::string& body) {
    // The offsets 8 and 11 are the lengths of "<Digest>" and "<Timestamp>". The digest has 16
    // characters and the time 10.
    auto digest = body.substr(body.find("<Digest>") + 8, 16);
    auto time = body.substr(body.find("<Timestamp>") + 11, 10);
    EXPECT_EQ(digest, CQijitongxunhttpSMS::Digest("svc", "pw", time));
    // The recomputation hashes the service id, nine NUL bytes, the password and the time, and
    // keeps the middle 16 of the 32 lowercase hex digits, starting at index 8.
    EXPECT_EQ(
        digest,
        ToLowerHex(Md5Hex(std::string("svc") + std::string(9, '\0') + "pw" + time)).substr(8, 16));
}

TEST_F(HttpSmsAdapterTest, QijitongxunSubmission) {
    auto adapter = Make<CQijitongxunhttpSMS>(Settings());
    adapter.m_strMobiles = "13800000001,13800000002,13800000003";
    m_provider.AnswerUtf8(
        "<MtSmsResponseMessage><ErrorCode>1000</ErrorCode>"
        "<SmsSeqId>SEQ-1234567890-1234567890</SmsSeqId></MtSmsResponseMessage>");
    char id[20] = {};
    // ErrorCode 1000 is returned as the result. The fifth argument "07" becomes ServiceCodeAdd.
    EXPECT_EQ(adapter.SubmitSMS("20261213101112", "你好", id, "", "07"), 1000);
    // The 25-character SmsSeqId is cut to the 20 characters of the buffer.
    EXPECT_EQ(Id(id, sizeof id), "SEQ-1234567890-12345");
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.target, "/ismsp-is/service/mtSmsService/mt");
    EXPECT_EQ(seen.contentType, "application/xml");
    ExpectSignedHeader(seen.body);
    std::string time = seen.body.substr(seen.body.find("<Timestamp>") + 11, 10);
    // The whole request is compared, so whitespace and element order count as well. The text
    // travels as Base64, and TotalSize equals the number of phone numbers, here 3.
    EXPECT_EQ(seen.body, "<MtSmsRequestMessage>\n\t<MessageHeader>\n\t\t<Digest>" +
                             CQijitongxunhttpSMS::Digest("svc", "pw", time) +
                             "</Digest>\n\t\t<ServiceCode>svc</ServiceCode>\n"
                             "\t\t<ServiceCodeAdd>07</ServiceCodeAdd>\n\t\t<Timestamp>" +
                             time +
                             "</Timestamp>\n\t\t<version>1.0</version>\n\t</MessageHeader>\n"
                             "\t<MessageBody>\n"
                             "\t\t<destIds>13800000001,13800000002,13800000003</destIds>\n"
                             "\t\t<content>" +
                             Base64Encode("你好") +
                             "</content>\n\t\t<TotalSize>3</TotalSize>\n\t</MessageBody>\n"
                             "</MtSmsRequestMessage>\n");

    m_provider.AnswerUtf8("<r><ErrorCode>2003</ErrorCode></r>");
    char none[20] = {};
    // A code other than 1000 is passed through with no id written.
    EXPECT_EQ(adapter.SubmitSMS("", "x", none, "", ""), 2003);
    EXPECT_EQ(Id(none, sizeof none), "");
    m_provider.AnswerUtf8("<r>busy</r>");
    // An answer without ErrorCode gives 102.
    EXPECT_EQ(adapter.SubmitSMS("", "x", none, "", ""), 102);
}

std::string SendContent(const std::string& inner) {
    // Wraps one record in the tab-indented SendContent element that the adapter parses.
    return "\t\t<SendContent>\n" + inner + "\t\t</SendContent>\n";
}

TEST_F(HttpSmsAdapterTest, QijitongxunRepliesDecodeTextAndNormaliseTheTime) {
    // Four records: 'T' as the date-time separator is accepted, the short "8:9" time and the
    // record without srcid are skipped, and trailing ".0" fractional seconds are accepted.
    std::string answer =
        "<MoSmsResponseMessage><ErrorCode>1000</ErrorCode><Data>\n" +
        SendContent("<content>" + Base64Encode("回复") +
                    "</content><destid>1065</destid><recvdate>2026-12-13T08:09:10</recvdate>"
                    "<srcid>13900000001</srcid>") +
        SendContent("<content>" + Base64Encode("short") +
                    "</content><destid>1065</destid><recvdate>2026-12-13 8:9</recvdate>"
                    "<srcid>13900000002</srcid>") +
        SendContent("<content>" + Base64Encode("no sender") +
                    "</content><destid>1065</destid><recvdate>2026-12-13 08:09:10</recvdate>") +
        SendContent("<content>" + Base64Encode("ok") +
                    "</content><destid>106501</destid><recvdate>2026-01-02 03:04:05.0</recvdate>"
                    "<srcid>13900000004</srcid>") +
        "</Data></MoSmsResponseMessage>";
    m_provider.AnswerUtf8(answer);
    auto adapter = Make<CQijitongxunhttpSMS>(Settings());
    ReceivedBuffer buffer;
    adapter.FetchReplies(buffer);
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.target, "/ismsp-is/service/deliverSmsService/deliver");
    ExpectSignedHeader(seen.body);
    // The reply query asks for up to 100 records with Type 0, and this request puts the body
    // before the header.
    EXPECT_NE(seen.body.find("<MoSmsRequestMessage>\n\t<MessageBody>\n\t\t<Size>100</Size>\n"
                             "\t\t<Type>0</Type>\n\t</MessageBody>\n\t<MessageHeader>\n"),
              std::string::npos);
    EXPECT_NE(seen.body.find("</Timestamp>\n\t\t<Version>1.0</Version>\n\t</MessageHeader>\n"
                             "</MoSmsRequestMessage>\n"),
              std::string::npos);
    // Unlike a submission, the reply query has no ServiceCodeAdd, and it spells "Version" with a
    // capital V.
    EXPECT_EQ(seen.body.find("ServiceCodeAdd"), std::string::npos);
    ASSERT_EQ(buffer.Count(), 2);
    EXPECT_EQ(buffer.At(0).content, "回复");
    EXPECT_EQ(buffer.At(0).time, "20261213080910");
    EXPECT_EQ(buffer.At(0).destId, "1065");
    EXPECT_EQ(buffer.At(0).mobile, "13900000001");
    EXPECT_EQ(buffer.At(1).time, "20260102030405");
}

TEST_F(HttpSmsAdapterTest, QijitongxunReportsFillRecordsUpToTheCapacity) {
    std::string blocks;
    // The content fields are seq id, status, submit time and done time, the times as yymmddHHMM. A
    // record without times keeps its times empty.
    blocks += SendContent(
        "<content>SEQ1,DELIVRD,2612130809,2612130810</content>"
        "<srcid>13900000001</srcid><usercode>acct</usercode>");
    blocks += SendContent(
        "<content>SEQ2,UNDELIV</content><srcid>13900000002</srcid>"
        "<usercode>acct</usercode>");
    blocks += SendContent(
        "<content>SEQ3,DELIVRD,2612130809,2612130810</content>"
        "<srcid>13900000003</srcid><usercode>acct</usercode>");
    m_provider.AnswerUtf8("<r><ErrorCode>1000</ErrorCode><Data>" + blocks + "</Data></r>");
    auto adapter = Make<CQijitongxunhttpSMS>(Settings());
    ReportRecord records[100];
    // The return value counts the records filled. Report queries use Type 1.
    ASSERT_EQ(adapter.FetchReports(records, 100), 3);
    EXPECT_NE(m_provider.Last().body.find("\t\t<Size>100</Size>\n\t\t<Type>1</Type>\n"),
              std::string::npos);
    EXPECT_EQ(records[0].userCode, "acct");
    EXPECT_EQ(records[0].content1, "SEQ1");
    EXPECT_EQ(records[0].content2, "DELIVRD");
    EXPECT_EQ(records[0].sourceId, "13900000001");
    // The ten-digit time is expanded to a 19-character timestamp with seconds set to 00.
    EXPECT_EQ(records[0].submitTime, "2026-12-13 08:09:00");
    EXPECT_EQ(records[0].doneTime, "2026-12-13 08:10:00");
    EXPECT_EQ(records[1].content2, "UNDELIV");
    EXPECT_EQ(records[1].submitTime, "");

    ReportRecord two[2];
    // Filling stops at the array size given, even though the answer holds three records.
    EXPECT_EQ(adapter.FetchReports(two, 2), 2);
    EXPECT_EQ(two[1].content1, "SEQ2");
}

TEST_F(HttpSmsAdapterTest, TengmediaSubmission) {
    auto adapter = Make<CTengmediahttpSMS>(Settings());
    // Answered as GBK. The 80-digit id after "0:" is longer than the buffer.
    m_provider.Answer("0:" + std::string(80, '7'), kGbkText);
    char id[64] = {};
    // A '#' in the text must not cut the URL short as a fragment would.
    EXPECT_EQ(adapter.SubmitSMS("20261213101112", "hi&x#1", id, "", "12"), 0);
    // The id is cut to 63 characters, which leaves the final NUL of the 64-byte buffer in place.
    EXPECT_EQ(Id(id, sizeof id), std::string(63, '7'));
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "GET");
    // Submissions go to the server's root path, unlike the balance page. The fifth argument gives
    // EXTNO, and '&' and '#' in the text are percent-encoded.
    EXPECT_EQ(seen.target,
              "/?CORPID=svc&USERNAME=acct&PASSWORD=pw&EXTNO=12&MOBILE=13800000001%2C13800000002"
              "&CONTENT=hi%26x%231&sendtime=2026%2D12%2D13%2010%3A11%3A12");

    m_provider.Answer("-4", kGbkText);
    char none[64] = {};
    EXPECT_EQ(adapter.SubmitSMS("", "x", none, "", ""), -4);
    EXPECT_EQ(Id(none, sizeof none), "");
    // An empty send time still sends the sendtime key, with no value.
    EXPECT_TRUE(m_provider.Last().target.ends_with("&sendtime="));
}

TEST_F(HttpSmsAdapterTest, ZhongshangSubmission) {
    auto adapter = Make<CZhongshanghttpSMS>(Settings());
    m_provider.Answer("{\"success\":true,\"sendId\":778899,\"msg\":\"提交成功\"}", kGbkText);
    char id[64] = {};
    std::string error;
    EXPECT_EQ(adapter.SubmitSMS("20261213101112", "短信", id, "", "", error), 1);
    EXPECT_EQ(Id(id, sizeof id), "778899");
    // On success the error text comes back empty.
    EXPECT_EQ(error, "");
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    // Submissions go to the send server's smsgbk path with encoding=gb2312. The GBK content is
    // encoded by PercentEncodeHigh, the client IP is sent empty, and the numbers go in the form
    // body.
    EXPECT_EQ(seen.target,
              "/s/smsgbk/api?ec_method=ec.sms.send&ec_app_key=1234567890"
              "&ec_client_ip=&encoding=gb2312&ec_user_id=acct&ec_password=pw"
              "&link_id=1&content=" +
                  PercentEncodeHigh("短信") +
                  "&product_id=svc&sendtime=2026%2D12%2D13%2010%3A11%3A12");
    EXPECT_EQ(seen.body, "phone=13800000001%2C13800000002");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");

    struct Case {
        std::string answer;
        int code;
        std::string id;
        std::string error;
    } cases[] = {
        {"{\"success\":true,\"sendId\":42}", 1, "42}", ""},  // no "," after the id
        {"{\"success\":false,\"msg\":\"余额不足\"}", 102, "", "余额不足"},
        {"{\"success\":false,\"code\":9}", 102, "", ""},
        {"<html>oops</html>", 102, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_provider.Answer(c.answer, kGbkText);
        char buffer[64] = {};
        std::string text;
        EXPECT_EQ(adapter.SubmitSMS("", "x", buffer, "", "", text), c.code);
        EXPECT_EQ(Id(buffer, sizeof buffer), c.id);
        EXPECT_EQ(text, c.error);
    }
}

// A negative count inside msg gives false and resets the count to 0.
TEST_F(HttpSmsAdapterTest, ZhongshangNegativeBalanceGivesFalseAndZero) {
    auto adapter = Make<CZhongshanghttpSMS>(Settings());
    std::int64_t count = 5;
    m_provider.AnswerUtf8("{\"success\":true,\"msg\":\"余额还剩-3条\"}");
    EXPECT_FALSE(adapter.GetSMSBalance(count));
    EXPECT_EQ(count, 0);
}

TEST_F(HttpSmsAdapterTest, YilixiongfengSubmission) {
    auto adapter = Make<CYilixiongfengSMS>(Settings());
    m_provider.AnswerUtf8("ok:ID-77:1");
    char id[64] = {};
    // "ok:ID-77:1" gives 1000 with the middle field as the id. The fifth argument becomes extno.
    EXPECT_EQ(adapter.SubmitSMS("20261213101112", "a&b 你", id, "", "5"), 1000);
    EXPECT_EQ(Id(id, sizeof id), "ID-77");
    auto seen = m_provider.Last();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.contentType, "application/xml");
    EXPECT_EQ(seen.body, "");
    // A POST with an empty body and every value in the query. The password is the MD5 hex, and the
    // non-ASCII text goes through PercentEncodeAll.
    EXPECT_EQ(seen.target, "/qxt/smssendernew?user=acct&password=" + ToLowerHex(Md5Hex("pw")) +
                               "&tele=13800000001%2C13800000002&msg=a%26b%20" +
                               PercentEncodeAll("你") + "&extno=5&type=2&addseqno=");

    struct Case {
        std::string answer;
        int code;
        std::string id;
    } cases[] = {
        {"ok:ID-78", 104, ""},
        {"error:user locked", 1001, "user locked"},
        {"fail:002:", 1001, "余额不足！"},
        {"fail:001:", 1001, "没有可用通道！"},
        {"fail:998:x", 1001, "无法区分号码的运营商！"},
        {"fail:999:", 1001, "系统错误！"},
        {"fail:abc:", 1001, "abc"},
        {"fail:002", 103, ""},
        {"busy", 102, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        m_provider.AnswerUtf8(c.answer);
        char buffer[64] = {};
        EXPECT_EQ(adapter.SubmitSMS("", "x", buffer, "", ""), c.code);
        EXPECT_EQ(Id(buffer, sizeof buffer), c.id);
    }
}

// ---- Every adapter against the sandbox: what the provider reads is what the user wrote -----

// Every character that a query, a form or a path gives a meaning to: a password carries them
// into every request intact, or the provider does not know the account.
constexpr const char* kOddPassword = "s&c=r+t%2F/#?1";

class HttpSmsSandboxTest : public ::testing::Test {
protected:
    // Every emulated HTTP provider gets account "acct" with the odd password. The 10 in the
    // account entry is the balance the test reads back first.
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        for (const auto& provider : sandbox::HttpSmsProviders())
            m_sandbox.AddAccount(provider, {"acct", kOddPassword, "", 10});
        ASSERT_TRUE(m_sandbox.Start());
        char pattern[] = "/tmp/mervane-adapters-XXXXXX";
        m_folder = mkdtemp(pattern);
        std::filesystem::create_directories(m_folder / "Parameter");
        std::ofstream ini(m_folder / "Parameter" / "providers.ini", std::ios::binary);
        ini << m_sandbox.ProvidersIni();
        // Adds connect and overall time-out keys under an HTTP section after the sandbox's
        // provider sections.
        ini << "[HTTP]\r\nConnectTimeout=2\r\nTimeout=5\r\n";
    }
    void TearDown() override {
        m_sandbox.Stop();
        std::filesystem::remove_all(m_folder);
    }

    template <typename Adapter>
    Adapter Sandboxed() {
        Adapter adapter(ProviderSettings::InProgramFolder(m_folder));
        adapter.m_strAccount = "acct";
        adapter.m_strPassword = kOddPassword;
        adapter.m_strMobiles = "13800000001,13900000002";
        // Qijitongxun keys its accounts by the service code.
        if constexpr (requires { adapter.m_strServiceId; }) adapter.m_strServiceId = "acct";
        return adapter;
    }

    sandbox::SandboxServer m_sandbox;
    std::filesystem::path m_folder;
};

TEST_F(HttpSmsSandboxTest, EveryAdapterSendsTheTextIntactAndReadsItsBalance) {
    // GBK text with a blank and a '#', which a URL would otherwise cut off as a fragment.
    const std::string text = "你好，世界 #1";
    struct Case {
        const char* provider;
        std::function<bool(std::int64_t&)> balance;
        std::function<int(std::string& id)> submit;
        int accepted;
    };
    // Wraps a submission that needs an id buffer of 20 characters and hands back the code, with
    // the id read by Id. id64 below does the same for 64-character buffers.
    auto id20 = [](std::string& id, auto submit) {
        char buffer[20] = {};
        int code = submit(buffer);
        id = Id(buffer, sizeof buffer);
        return code;
    };
    auto id64 = [](std::string& id, auto submit) {
        char buffer[64] = {};
        int code = submit(buffer);
        id = Id(buffer, sizeof buffer);
        return code;
    };
    auto bx = Sandboxed<CBaixinhttpSMS>();
    auto bj = Sandboxed<CBojinkejiSMS>();
    auto hl = Sandboxed<CHelisizhonghttpSMS>();
    auto hz = Sandboxed<CHezhongsizhuanghttpSMS>();
    auto qj = Sandboxed<CQijitongxunhttpSMS>();
    auto tm = Sandboxed<CTengmediahttpSMS>();
    auto zs = Sandboxed<CZhongshanghttpSMS>();
    auto yl = Sandboxed<CYilixiongfengSMS>();
    // Shared by every adapter that takes an error text; its value is not checked here.
    std::string error;
    const Case cases[] = {
        {"CBaixinhttpSMS", [&](std::int64_t& n) { return bx.GetSMSBalance(n); },
         [&](std::string& id) {
             id = "-";  // this provider hands out no id
             return bx.SubmitSMS("", text, "", "");
         },
         1},
        {"CBojinkejiSMS", [&](std::int64_t& n) { return bj.GetSMSBalance(n); },
         [&](std::string& id) {
             return id20(id, [&](char(&b)[20]) { return bj.SubmitSMS("", text, b, "", ""); });
         },
         0},
        {"CHelisizhonghttpSMS", [&](std::int64_t& n) { return hl.GetSMSBalance(n); },
         [&](std::string& id) {
             return id20(id,
                         [&](char(&b)[20]) { return hl.SubmitSMS("", text, b, "", "", error); });
         },
         1},
        {"CHezhongsizhuanghttpSMS", [&](std::int64_t& n) { return hz.GetSMSBalance(n); },
         [&](std::string& id) {
             return id20(id,
                         [&](char(&b)[20]) { return hz.SubmitSMS("", text, b, "", "", error); });
         },
         0},
        {"CQijitongxunhttpSMS", [&](std::int64_t& n) { return qj.GetSMSBalance(n); },
         [&](std::string& id) {
             return id20(id, [&](char(&b)[20]) { return qj.SubmitSMS("", text, b, "", "01"); });
         },
         1000},
        {"CTengmediahttpSMS", [&](std::int64_t& n) { return tm.GetSMSBalance(n); },
         [&](std::string& id) {
             return id64(id, [&](char(&b)[64]) { return tm.SubmitSMS("", text, b, "", "01"); });
         },
         1},
        {"CZhongshanghttpSMS", [&](std::int64_t& n) { return zs.GetSMSBalance(n); },
         [&](std::string& id) {
             return id64(id,
                         [&](char(&b)[64]) { return zs.SubmitSMS("", text, b, "", "", error); });
         },
         1},
        {"CYilixiongfengSMS", [&](std::int64_t& n) { return yl.GetSMSBalance(n); },
         [&](std::string& id) {
             return id64(id, [&](char(&b)[64]) { return yl.SubmitSMS("", text, b, "", "01"); });
         },
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider);
        m_sandbox.ClearJournal();
        // Preset to -1, so a count of 10 can only come from the balance answer.
        std::int64_t count = -1;
        EXPECT_TRUE(c.balance(count));
        EXPECT_EQ(count, 10);
        std::string id;
        EXPECT_EQ(c.submit(id), c.accepted);
        EXPECT_FALSE(id.empty());
        auto journal = m_sandbox.Journal();
        // One journal entry per submission, however many numbers it carries, with the text
        // arriving exactly as written.
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].provider, c.provider);
        EXPECT_EQ(journal[0].text, text);
        EXPECT_EQ(journal[0].numbers, (std::vector<std::string>{"13800000001", "13900000002"}));
        EXPECT_TRUE(c.balance(count));
        // The balance drops from 10 to 8, one for each of the two numbers.
        EXPECT_EQ(count, 8);
    }
}

TEST_F(HttpSmsSandboxTest, RepliesAndReportsComeBackFromTheSandbox) {
    m_sandbox.AddReply("CHezhongsizhuanghttpSMS",
                       {"acct", "13900000001", "t1", "回复一", "20261213080910"});
    m_sandbox.AddReply("CQijitongxunhttpSMS",
                       {"acct", "13900000002", "106501", "回复二", "20261213080911"});
    // With AutoReports on, the sandbox produces a delivery report for each number of a Qijitongxun
    // submission.
    m_sandbox.SetSetting("CQijitongxunhttpSMS", "AutoReports", "1");
    auto hz = Sandboxed<CHezhongsizhuanghttpSMS>();
    auto qj = Sandboxed<CQijitongxunhttpSMS>();
    ReceivedBuffer buffer;
    // Both adapters append to one buffer, so the replies come out in call order.
    hz.FetchReplies(buffer);
    qj.FetchReplies(buffer);
    ASSERT_EQ(buffer.Count(), 2);
    EXPECT_EQ(buffer.At(0).mobile, "13900000001");
    EXPECT_EQ(buffer.At(0).content, "回复一");
    EXPECT_EQ(buffer.At(0).time, "20261213080910");
    EXPECT_EQ(buffer.At(0).destId, "t1");
    EXPECT_EQ(buffer.At(1).mobile, "13900000002");
    EXPECT_EQ(buffer.At(1).content, "回复二");
    EXPECT_EQ(buffer.At(1).time, "20261213080911");
    EXPECT_EQ(buffer.At(1).destId, "106501");

    char id[20] = {};
    ASSERT_EQ(qj.SubmitSMS("", "x", id, "", ""), 1000);
    ReportRecord records[100];
    // Two reports for the submission's two numbers. content1 carries the id returned by the
    // submission.
    ASSERT_EQ(qj.FetchReports(records, 100), 2);
    EXPECT_EQ(records[0].content1, Id(id, sizeof id));
    EXPECT_EQ(records[0].content2, "DELIVRD");
    EXPECT_EQ(records[0].sourceId, "13800000001");
    EXPECT_EQ(records[1].sourceId, "13900000002");
    EXPECT_EQ(records[0].userCode, "acct");
    // 19 characters is the length of "YYYY-MM-DD HH:MM:SS".
    EXPECT_EQ(records[0].submitTime.size(), 19u);
}

TEST(HttpSmsHelpersTest, ReceiveTimeAcceptsCommonFormsAndRejectsImpossibleDates) {
    EXPECT_EQ(http_sms::ReceiveTime14("2026-12-13 08:09:10"), "20261213080910");
    // Surrounding blanks are trimmed, single-digit parts are accepted, and missing seconds are
    // filled with 00. 2024 is a leap year, so 29 February is valid.
    EXPECT_EQ(http_sms::ReceiveTime14(" 2024/2/29 23:59 "), "20240229235900");
    // A date alone gives midnight.
    EXPECT_EQ(http_sms::ReceiveTime14("2026.01.02"), "20260102000000");
    // 2025 is not a leap year, so 29 February is rejected, as is hour 25 below.
    EXPECT_FALSE(http_sms::ReceiveTime14("2025-02-29 10:00:00"));
    EXPECT_FALSE(http_sms::ReceiveTime14("2026-12-13 25:00:00"));
    // Mixing '-' and '/' in one date is rejected.
    EXPECT_FALSE(http_sms::ReceiveTime14("2026-12/13 10:00:00"));
    EXPECT_FALSE(http_sms::ReceiveTime14("yesterday"));
    EXPECT_FALSE(http_sms::ReceiveTime14(""));
}

}  // namespace
