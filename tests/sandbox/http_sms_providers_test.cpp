/*
 * Runs one parameterized suite over eight HTTP SMS provider simulations. Each is described by a
 * ProviderCase that says how to ask for a balance, how to submit two numbers, and how to read the
 * answers. The fixture supplies the sandbox, the account and ClientFor, and ProviderTest picks the
 * balance or send server of the current case. The tests expect each served submission to charge 2
 * and add one journal entry. Refusals, wrong passwords, low balances and injected faults must
 * leave journal and balance alone, except a malformed answer, whose submission still counts.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/digest.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace mervane::sandbox::test {
namespace {

// GBK bytes: this file is compiled with a GBK execution character set.
const std::string kText = "你好，世界";
// There are two numbers, so an accepted submission draws 2 from the balance.
const std::vector<std::string> kNumbers = {"13800000001", "13900000002"};
constexpr const char* kQijiTime = "1213101112";

// The separator differs per provider: most use a comma, while CHelisizhonghttpSMS uses ';'.
std::string Join(const std::vector<std::string>& numbers, char separator) {
    std::string joined;
    for (const auto& n : numbers) {
        if (!joined.empty()) joined += separator;
        joined += n;
    }
    return joined;
}

bool Has(const std::string& body, const std::string& marker) {
    return body.find(marker) != std::string::npos;
}

// The number right after a marker, or nullopt when the marker is missing.
std::optional<long long> NumberAfter(const std::string& body, const std::string& marker) {
    std::size_t at = body.find(marker);
    if (at == std::string::npos) return std::nullopt;
    // Takes LeadingInt of everything after the marker. The marker's own length is skipped, so the
    // number must follow it directly.
    return LeadingInt(body.substr(at + marker.size()));
}

// A whole answer that is a non-negative number.
std::optional<long long> WholeNumber(const std::string& body) {
    // A sign or any other character makes the answer a refusal, so negative codes such as -6 or -3
    // read as nullopt.
    if (body.empty() || body.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoll(body);
}

// Every byte is percent-encoded, so GBK or UTF-8 bytes pass through URLs intact.
std::string Enc(const std::string& gbk) { return PercentEncodeAll(gbk); }

std::string QijiDigest(const std::string& password) {
    // Account, nine zero bytes, password and the fixed timestamp are hashed. The lower-case hex is
    // cut to 16 characters starting at offset 8, the same slice the control test builds.
    std::string bytes = std::string(kAccount) + std::string(9, '\0') + password + kQijiTime;
    return ToLowerHex(Md5Hex(bytes)).substr(8, 16);
}

using Client = httplib::Client;

// How one provider is asked and how its answers read.
struct ProviderCase {
    std::string provider;
    // Balance and send may sit on different servers of one provider, as with
    // CHezhongsizhuanghttpSMS and CZhongshanghttpSMS.
    std::string balanceServer;
    std::string sendServer;
    std::function<httplib::Result(Client&, const std::string& password)> balance;
    // nullopt when the answer refuses.
    std::function<std::optional<long long>(const std::string& body)> readBalance;
    std::function<httplib::Result(Client&, const std::string& password)> submit;
    std::function<bool(const std::string& body)> accepted;
    // This is the text a submission's answer must carry when the balance cannot cover both
    // numbers.
    std::string noBalanceMarker;
    std::string refusal;        // injected refusal
    std::string refusalMarker;  // what the answer then carries
};

std::vector<ProviderCase> Cases() {
    std::vector<ProviderCase> cases;
    // For CBaixinhttpSMS, the balance is the whole body as a number, and acceptance is the body
    // '0'.
    cases.push_back({"CBaixinhttpSMS", "Server", "Server",
                     [](Client& c, const std::string& pw) {
                         return c.Get("/GetBalance.asp?Account=acct&Password=" + pw + "&Channel=1");
                     },
                     WholeNumber,
                     [](Client& c, const std::string& pw) {
                         return c.Post("/SendSms.asp?Account=acct&Password=" + pw +
                                           "&Content=" + Enc(kText) + "&Channel=1",
                                       "Phones=" + Join(kNumbers, ','),
                                       "application/x-www-form-urlencoded");
                     },
                     [](const std::string& body) { return body == "0"; }, "-6", "-3", "-3"});
    cases.push_back({"CBojinkejiSMS", "Server", "Server",
                     [](Client& c, const std::string& pw) {
                         return c.Post("/CPDXT/SendSms?commandID=2&username=acct&password=" + pw,
                                       "", "text/plain");
                     },
                     [](const std::string& body) -> std::optional<long long> {
                         if (body.rfind("return=0", 0) != 0) return std::nullopt;
                         return NumberAfter(body, "SURPLUScount=");
                     },
                     [](Client& c, const std::string& pw) {
                         return c.Post("/CPDXT/SendSms?commandID=3&username=acct&password=" + pw +
                                           "&mobile=" + Join(kNumbers, ',') +
                                           "&content=" + Enc(kText) + "&needReport=1&split=false",
                                       "", "text/plain");
                     },
                     [](const std::string& body) {
                         // The client copies the 20 bytes after "seqID=".
                         std::size_t at = body.find("seqID=");
                         // The body must start with return=0 and end exactly 20 bytes after
                         // 'seqID=', which is why size - at - 6 must equal 20.
                         return body.rfind("return=0", 0) == 0 && at != std::string::npos &&
                                body.size() - at - 6 == 20;
                     },
                     "return=3", "7", "return=7"});
    cases.push_back({"CHelisizhonghttpSMS", "Server", "Server",
                     [](Client& c, const std::string& pw) {
                         return c.Get("/service.asmx/GetBalance?Id=1&Name=acct&Psw=" + pw);
                     },
                     [](const std::string& body) -> std::optional<long long> {
                         // A missing or non-positive <State> counts as a refusal.
                         if (NumberAfter(body, "<State>").value_or(0) <= 0) return std::nullopt;
                         return NumberAfter(body, "<Balance>");
                     },
                     [](Client& c, const std::string& pw) {
                         // This provider takes UTF-8 text and ';'-separated phones, both
                         // percent-encoded.
                         return c.Get("/service.asmx/SendMessage?Id=1&Name=acct&Psw=" + pw +
                                      "&Message=" + Enc(gbk::ToUtf8(kText)) +
                                      "&Phone=" + Enc(Join(kNumbers, ';')) + "&Timestamp=0");
                     },
                     [](const std::string& body) {
                         return NumberAfter(body, "<State>") == 1 &&
                                NumberAfter(body, "<Id>").has_value();
                     },
                     "<State>-8</State>", "-13", "<FailPhone>13800000001;13900000002</FailPhone>"});
    cases.push_back(
        {"CHezhongsizhuanghttpSMS", "Server3", "Server1",
         [](Client& c, const std::string& pw) {
             return c.Post("/sms.aspx?action=overage&userid=1&account=acct&password=" + pw, "",
                           "application/x-www-form-urlencoded");
         },
         [](const std::string& body) -> std::optional<long long> {
             // The balance answer is matched with the status spelled 'Sucess', while the send
             // answer below is matched with 'Success'.
             if (!Has(body, "<returnstatus>Sucess</returnstatus>")) return std::nullopt;
             return NumberAfter(body, "<overage>");
         },
         [](Client& c, const std::string& pw) {
             // The body starts with "&" and carries its values as percent-encoded UTF-8, as
             // the adapter sends them.
             return c.Post("/sms.aspx?action=send&userid=1&account=acct&password=" + pw,
                           "&mobile=" + Enc(Join(kNumbers, ',')) +
                               "&content=" + Enc(gbk::ToUtf8(kText)) +
                               "&sendTime=" + Enc("2026-12-13 10:00:00") + "&checkcontent=0",
                           "application/x-www-form-urlencoded");
         },
         [](const std::string& body) {
             return Has(body, "<returnstatus>Success</returnstatus>") && Has(body, "<taskID>");
         },
         gbk::ToUtf8("<message>余额不足</message>"), "含有敏感词",
         gbk::ToUtf8("<message>含有敏感词</message>")});
    cases.push_back(
        {"CQijitongxunhttpSMS", "Server", "Server",
         [](Client& c, const std::string& pw) {
             // The password travels in the path of the balance query.
             return c.Get("/ismsp-is/service/query/balance/acct/" + pw);
         },
         [](const std::string& body) -> std::optional<long long> {
             if (NumberAfter(body, "<status>") != 1) return std::nullopt;
             return NumberAfter(body, "<data>");
         },
         [](Client& c, const std::string& pw) {
             // The text is base64 of the GBK bytes, and TotalSize 2 matches the two numbers.
             std::string body =
                 std::string("<MtSmsRequestMessage>\n") + "\t<MessageHeader>\n" + "\t\t<Digest>" +
                 QijiDigest(pw) + "</Digest>\n" + "\t\t<ServiceCode>acct</ServiceCode>\n" +
                 "\t\t<ServiceCodeAdd>01</ServiceCodeAdd>\n" + "\t\t<Timestamp>" + kQijiTime +
                 "</Timestamp>\n" + "\t\t<version>1.0</version>\n" + "\t</MessageHeader>\n" +
                 "\t<MessageBody>\n" + "\t\t<destIds>" + Join(kNumbers, ',') + "</destIds>\n" +
                 "\t\t<content>" + Base64Encode(kText) + "</content>\n" +
                 "\t\t<TotalSize>2</TotalSize>\n" + "\t</MessageBody>\n" +
                 "</MtSmsRequestMessage>\n";
             return c.Post("/ismsp-is/service/mtSmsService/mt", body, "application/xml");
         },
         [](const std::string& body) {
             return Has(body, "<ErrorCode>1000</ErrorCode>") && Has(body, "<SmsSeqId>");
         },
         "<ErrorCode>2005</ErrorCode>", "2004", "<ErrorCode>2004</ErrorCode>"});
    cases.push_back(
        {"CTengmediahttpSMS", "Server", "Server",
         [](Client& c, const std::string& pw) {
             return c.Get("/Balance.asp?CORPID=1&USERNAME=acct&PASSWORD=" + pw);
         },
         WholeNumber,
         [](Client& c, const std::string& pw) {
             return c.Get("/?CORPID=1&USERNAME=acct&PASSWORD=" + pw + "&EXTNO=01&MOBILE=" +
                          Join(kNumbers, ',') + "&CONTENT=" + Enc(kText) + "&sendtime=");
         },
         [](const std::string& body) { return body.rfind("1:", 0) == 0 && body.size() > 2; }, "-13",
         "-4", "-4"});
    cases.push_back(
        {"CZhongshanghttpSMS", "BalanceServer", "SendServer",
         [](Client& c, const std::string& pw) {
             return c.Get(
                 "/sms/api?ec_method=ec.sms.seebalance&ec_app_key=1234567890&encoding=utf-8"
                 "&ec_password=" +
                 pw + "&ec_user_id=acct&productNo=1");
         },
         [](const std::string& body) { return NumberAfter(body, gbk::ToUtf8("余额还剩")); },
         [](Client& c, const std::string& pw) {
             return c.Post(
                 "/smsgbk/api?ec_method=ec.sms.send&ec_app_key=1234567890&ec_client_ip="
                 "&encoding=gb2312&ec_user_id=acct&ec_password=" +
                     pw + "&link_id=1&content=" + Enc(kText) + "&product_id=1&sendtime=",
                 "phone=" + Join(kNumbers, ','), "application/x-www-form-urlencoded");
         },
         [](const std::string& body) {
             return Has(body, "\"success\":true") && Has(body, "\"sendId\":");
         },
         "\"msg\":\"余额不足\"", "内容违规", "\"msg\":\"内容违规\""});
    cases.push_back({"CYilixiongfengSMS", "Server", "Server",
                     [](Client& c, const std::string& pw) {
                         // The password is sent as the lower-case hex MD5 of the password.
                         return c.Get("/qxt/surplus?user=acct&password=" + ToLowerHex(Md5Hex(pw)));
                     },
                     [](const std::string& body) { return NumberAfter(body, "ok:sms:"); },
                     [](Client& c, const std::string& pw) {
                         return c.Post("/qxt/smssendernew?user=acct&password=" +
                                           ToLowerHex(Md5Hex(pw)) + "&tele=" + Join(kNumbers, ',') +
                                           "&msg=" + Enc(kText) + "&extno=01&type=2&addseqno=",
                                       "", "application/xml");
                     },
                     [](const std::string& body) {
                         // An accepted answer starts with 'ok:' and carries another ':' after it.
                         std::size_t ok = body.find("ok:");
                         return ok == 0 && body.find(':', 3) != std::string::npos;
                     },
                     "fail:002:", "001", "fail:001:"});
    return cases;
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const ProviderCase& c, std::ostream* os) { *os << c.provider; }

class ProviderTest : public SandboxTest, public ::testing::WithParamInterface<ProviderCase> {
protected:
    // Each helper builds a new client for the server named by the current case.
    std::unique_ptr<httplib::Client> BalanceClient() {
        return ClientFor(GetParam().provider, GetParam().balanceServer);
    }
    std::unique_ptr<httplib::Client> SendClient() {
        return ClientFor(GetParam().provider, GetParam().sendServer);
    }
    std::string BalanceBody(const std::string& password) {
        auto client = BalanceClient();
        auto result = GetParam().balance(*client, password);
        EXPECT_TRUE(result);
        // No answer records a failure and yields an empty body, which every reader here treats as
        // refused or unreadable.
        if (!result) return {};
        EXPECT_EQ(result->status, 200);
        return result->body;
    }
    std::string SubmitBody(const std::string& password) {
        auto client = SendClient();
        auto result = GetParam().submit(*client, password);
        EXPECT_TRUE(result);
        if (!result) return {};
        EXPECT_EQ(result->status, 200);
        return result->body;
    }
};

TEST_P(ProviderTest, BalanceNeedsTheRightPassword) {
    const auto& c = GetParam();
    // A fresh account reads back the fixture's start balance.
    EXPECT_EQ(c.readBalance(BalanceBody(kPassword)), kStartBalance);
    std::string refused = BalanceBody("wrong");
    EXPECT_EQ(c.readBalance(refused), std::nullopt) << refused;
}

TEST_P(ProviderTest, AcceptedSubmissionIsJournaledAndDrawsOnePerNumber) {
    const auto& c = GetParam();
    std::string body = SubmitBody(kPassword);
    EXPECT_TRUE(c.accepted(body)) << body;

    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].provider, c.provider);
    EXPECT_EQ(journal[0].server, c.sendServer);
    EXPECT_EQ(journal[0].account, kAccount);
    EXPECT_EQ(journal[0].numbers, kNumbers);
    EXPECT_EQ(journal[0].text, kText);
    // receivedAt is a 14-character timestamp, and the served send gets a non-empty message id.
    EXPECT_EQ(journal[0].receivedAt.size(), 14u);
    EXPECT_FALSE(journal[0].messageId.empty());

    // The balance is start minus 2, both in the sandbox and in the provider's own balance answer.
    EXPECT_EQ(m_sandbox.Balance(c.provider, kAccount), kStartBalance - 2);
    EXPECT_EQ(c.readBalance(BalanceBody(kPassword)), kStartBalance - 2);
}

TEST_P(ProviderTest, RefusedSubmissionsLeaveJournalAndBalanceAlone) {
    const auto& c = GetParam();
    std::string badLogin = SubmitBody("wrong");
    EXPECT_FALSE(c.accepted(badLogin)) << badLogin;

    // Balance 1 cannot cover two numbers. The submission is refused with the case's low-balance
    // marker, and the balance stays 1.
    m_sandbox.AddAccount(c.provider, {kAccount, kPassword, "", 1});
    std::string poor = SubmitBody(kPassword);
    EXPECT_FALSE(c.accepted(poor));
    EXPECT_TRUE(Has(poor, c.noBalanceMarker)) << poor;
    EXPECT_EQ(m_sandbox.Balance(c.provider, kAccount), 1);

    // Restoring the start balance makes sure the injected refusal, not the balance, decides the
    // answer.
    m_sandbox.AddAccount(c.provider, {kAccount, kPassword, "", kStartBalance});
    Fault fault;
    fault.refusal = c.refusal;
    m_sandbox.SetFault(c.provider, fault);
    std::string refused = SubmitBody(kPassword);
    EXPECT_FALSE(c.accepted(refused));
    EXPECT_TRUE(Has(refused, c.refusalMarker)) << refused;

    EXPECT_TRUE(m_sandbox.Journal().empty());
    // None of the three refusals was journaled or charged.
    EXPECT_EQ(m_sandbox.Balance(c.provider, kAccount), kStartBalance);
}

TEST_P(ProviderTest, InjectedFaults) {
    const auto& c = GetParam();
    // The unfaulted balance answer is kept to compare against the truncated and restored answers.
    std::string proper = BalanceBody(kPassword);

    Fault status;
    status.status = 500;
    // A status fault answers 500, and the submission is not journaled.
    m_sandbox.SetFault(c.provider, status);
    auto client = SendClient();
    auto failed = c.submit(*client, kPassword);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_TRUE(m_sandbox.Journal().empty());

    Fault truncated;
    truncated.truncated = true;
    m_sandbox.SetFault(c.provider, truncated);
    // Truncation keeps the first half of the body, rounded down; a 7-byte answer comes back as 3
    // bytes.
    EXPECT_EQ(BalanceBody(kPassword), proper.substr(0, proper.size() / 2));

    Fault slow;
    slow.delayMs = 1500;
    m_sandbox.SetFault(c.provider, slow);
    auto impatient = BalanceClient();
    // A 200 ms read timeout against a 1500 ms delay leaves the client with no result.
    impatient->set_read_timeout(0, 200000);
    EXPECT_FALSE(c.balance(*impatient, kPassword));

    m_sandbox.ClearFault(c.provider);
    // After ClearFault, the answer equals the one given before any fault.
    EXPECT_EQ(BalanceBody(kPassword), proper);

    // A garbled answer does not undo the work: the submission behind it still counts.
    Fault malformed;
    malformed.malformed = true;
    m_sandbox.SetFault(c.provider, malformed);
    std::string garbled = BalanceBody(kPassword);
    EXPECT_EQ(c.readBalance(garbled), std::nullopt) << garbled;
    // The garbled submission answer does not read as accepted, yet one entry is journaled.
    EXPECT_FALSE(c.accepted(SubmitBody(kPassword)));
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
}

// Test names come from the provider names, one instance per case.
INSTANTIATE_TEST_SUITE_P(EightProviders, ProviderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.provider; });

}  // namespace
}  // namespace mervane::sandbox::test
