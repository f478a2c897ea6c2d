/*
 * Injects the fault modes a send can meet halfway into the CBaixinhttpSMS provider, then checks
 * both what the client sees and what the provider kept. Each test starts with one account at
 * balance 10. Every submission names two phones, so a served one charges 2 and adds one journal
 * entry. A Fault combines drop, status, refusal, rate and after; SetFault replaces the whole
 * fault, while ClearFault or a bare control POST removes it. A raw socket exchange lets the drop
 * case inspect bytes an HTTP client would not return.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/numbers.h"
#include "sandbox/control_routes.h"
#include "sandbox/http_sms_providers.h"

// The faults a send meets halfway: an answer cut off after the provider took the request, a
// provider that fails from its Nth submission on, and a rate limit.
namespace mervane::sandbox::test {
namespace {

const std::string kBaixin = "CBaixinhttpSMS";
constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";
constexpr long long kStartBalance = 10;
const std::string kSubmitTarget = "/SendSms.asp?Account=acct&Password=secret&Content=hi&Channel=1";
const std::string kPhones = "Phones=13800000001,13800000002";
const std::string kBalanceTarget = "/GetBalance.asp?Account=acct&Password=secret&Channel=1";

// Everything the server sent on one connection for one request, up to its close.
std::string RawExchange(int port, const std::string& request) {
    // A raw socket is used because the dropped answer is an incomplete HTTP response, which
    // httplib reports as no result. The five-second receive timeout bounds the read loop if the
    // server never closes.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string received;
    // MSG_NOSIGNAL keeps a server that closes early from raising SIGPIPE in the test. A failed
    // connect or a short send leaves the result empty.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
        // recv returns 0 when the server closes and -1 on the timeout; either one ends the loop.
        char buffer[4096];
        ssize_t n = 0;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) received.append(buffer, n);
    }
    close(fd);
    return received;
}

class FaultModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddHttpSmsProviders(m_sandbox);
        AddControlRoutes(m_sandbox);
        m_sandbox.AddAccount(kBaixin, {kAccount, kPassword, "", kStartBalance});
        ASSERT_TRUE(m_sandbox.Start());
    }
    void TearDown() override { m_sandbox.Stop(); }

    // Each call builds its own client with a five-second read timeout, so no connection is shared
    // between requests.
    std::unique_ptr<httplib::Client> Baixin() {
        auto client =
            std::make_unique<httplib::Client>("127.0.0.1", m_sandbox.Port(kBaixin, "Server"));
        client->set_read_timeout(5, 0);
        return client;
    }
    httplib::Result Submit() {
        return Baixin()->Post(kSubmitTarget, kPhones, "application/x-www-form-urlencoded");
    }

    SandboxServer m_sandbox;
};

TEST_F(FaultModesTest, DropServesTheSubmissionAndCutsItsAnswerOff) {
    Fault drop;
    drop.drop = true;
    m_sandbox.SetFault(kBaixin, drop);

    // The request is written by hand, with a Content-Length that matches the phones body.
    const std::string raw =
        RawExchange(m_sandbox.Port(kBaixin, "Server"),
                    "POST " + kSubmitTarget +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                        "application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(kPhones.size()) + "\r\n\r\n" + kPhones);
    // The status line and headers come, then the connection closes before the body they
    // announce.
    EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
    const std::size_t headerEnd = raw.find("\r\n\r\n");
    ASSERT_NE(headerEnd, std::string::npos) << raw;
    const std::size_t length = raw.find("Content-Length: ");
    ASSERT_LT(length, headerEnd) << raw;
    // 16 is the length of 'Content-Length: '.
    const long long promised = LeadingInt(raw.substr(length + 16));
    EXPECT_GT(promised, 0);
    // The announced length is positive, yet the bytes end right after the blank line, so none of
    // the body arrived.
    EXPECT_EQ(raw.size(), headerEnd + 4) << raw;

    // The provider took it all the same.
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].numbers, (std::vector<std::string>{"13800000001", "13800000002"}));
    // Two phones charge 2, so the balance goes from 10 to 8.
    EXPECT_EQ(m_sandbox.Balance(kBaixin, kAccount), kStartBalance - 2);

    // An ordinary client sees no answer, and the next submission is taken again.
    EXPECT_FALSE(Submit());
    // The failed client call was still journaled and charged, leaving 10 - 4 = 6.
    EXPECT_EQ(m_sandbox.Journal().size(), 2u);
    EXPECT_EQ(m_sandbox.Balance(kBaixin, kAccount), kStartBalance - 4);

    m_sandbox.ClearFault(kBaixin);
    auto served = Submit();
    ASSERT_TRUE(served);
    // Once the fault is cleared, the same submission gets the provider's success body, '0'.
    EXPECT_EQ(served->body, "0");
}

// Each fault waits for two accepted submissions (balance requests do not count), then meets
// every request; setting a fault starts its count afresh.
TEST_F(FaultModesTest, AfterLetsTheFirstSubmissionsThroughThenFailsEveryRequest) {
    // Each case pairs a fault with the check on the third submission, and says whether that
    // submission is still served.
    struct Case {
        const char* name;
        Fault fault;
        bool served;  // whether the third submission is still journaled and charged
        std::function<void(const httplib::Result&)> third;
    };
    Fault status;
    status.status = 503;
    Fault refusal;
    refusal.refusal = "-3";
    Fault drop;
    drop.drop = true;
    const Case cases[] = {
        {"status", status, false,
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->status, 503);
         }},
        {"refusal", refusal, false,
         [](const httplib::Result& r) {
             ASSERT_TRUE(r);
             EXPECT_EQ(r->body, "-3");
         }},
        {"drop", drop, true, [](const httplib::Result& r) { EXPECT_FALSE(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Re-adding the account resets its balance to 10, and clearing the journal lets each case
        // count from zero. SetFault then starts the after count again.
        m_sandbox.AddAccount(kBaixin, {kAccount, kPassword, "", kStartBalance});
        m_sandbox.ClearJournal();
        Fault fault = c.fault;
        fault.after = 2;
        m_sandbox.SetFault(kBaixin, fault);

        // The balance queries between submissions read 10 and then 8. They are not refused, since
        // only submissions count toward after.
        for (int i = 0; i < 2; ++i) {
            auto balance = Baixin()->Get(kBalanceTarget);
            ASSERT_TRUE(balance);
            EXPECT_EQ(balance->body, std::to_string(kStartBalance - 2 * i));
            auto sent = Submit();
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->status, 200);
            EXPECT_EQ(sent->body, "0");
        }
        // Status and refusal stop the third submission before it is served, leaving 2 entries and
        // a balance of 10 - 4. Drop still serves it, giving 3 entries and 10 - 6.
        c.third(Submit());
        EXPECT_EQ(m_sandbox.Journal().size(), c.served ? 3u : 2u);
        EXPECT_EQ(m_sandbox.Balance(kBaixin, kAccount), kStartBalance - (c.served ? 6 : 4));
    }
    // From then on the balance query meets the status fault too.
    Fault late;
    late.status = 500;
    late.after = 1;
    // With after = 1, one submission is enough. The balance query that follows gets the 500, so a
    // reached fault applies to non-submission requests as well.
    m_sandbox.AddAccount(kBaixin, {kAccount, kPassword, "", kStartBalance});
    m_sandbox.SetFault(kBaixin, late);
    ASSERT_TRUE(Submit());
    auto balance = Baixin()->Get(kBalanceTarget);
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->status, 500);
}

TEST_F(FaultModesTest, RateLimitAnswers503WithoutServing) {
    Fault limit;
    // rate = 3 lets three requests through within a second. The fourth and fifth answer 503 and
    // are not served, leaving 3 entries and 10 - 6 = 4.
    limit.rate = 3;
    m_sandbox.SetFault(kBaixin, limit);
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) {
        auto sent = Submit();
        ASSERT_TRUE(sent);
        statuses.push_back(sent->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 503, 503}));
    EXPECT_EQ(m_sandbox.Journal().size(), 3u);
    EXPECT_EQ(m_sandbox.Balance(kBaixin, kAccount), kStartBalance - 6);

    // A second later the provider takes requests again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto later = Submit();
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200);
    EXPECT_EQ(m_sandbox.Journal().size(), 4u);

    // The limit holds while a fault still waits for its submissions.
    Fault waiting;
    // after = 5 is far from reached, yet rate = 1 still refuses the second balance query. It
    // answers 503 from the limit, not the waiting status 500.
    waiting.rate = 1;
    waiting.after = 5;
    waiting.status = 500;
    m_sandbox.SetFault(kBaixin, waiting);
    auto first = Baixin()->Get(kBalanceTarget);
    auto second = Baixin()->Get(kBalanceTarget);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(second->status, 503);
}

TEST_F(FaultModesTest, ControlRouteSetsTheNewFaults) {
    httplib::Client control("127.0.0.1", m_sandbox.Port(kControlProvider, kControlServer));
    // Form fields map to Fault members, and a status left out stays 0.
    auto set = control.Post("/fault", "provider=" + kBaixin + "&drop=1&after=2&rate=7",
                            "application/x-www-form-urlencoded");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->body, "set\n");
    Fault fault = m_sandbox.FaultFor(kBaixin);
    EXPECT_TRUE(fault.drop);
    EXPECT_EQ(fault.after, 2);
    EXPECT_EQ(fault.rate, 7);
    EXPECT_EQ(fault.status, 0);

    // A new POST replaces the whole fault, so drop from the previous one is gone.
    auto rateOnly = control.Post("/fault", "provider=" + kBaixin + "&rate=2",
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(rateOnly);
    EXPECT_EQ(rateOnly->body, "set\n");
    EXPECT_FALSE(m_sandbox.FaultFor(kBaixin).drop);
    EXPECT_EQ(m_sandbox.FaultFor(kBaixin).rate, 2);

    // Sending only the provider field clears everything, rate included.
    auto cleared =
        control.Post("/fault", "provider=" + kBaixin, "application/x-www-form-urlencoded");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->body, "cleared\n");
    EXPECT_EQ(m_sandbox.FaultFor(kBaixin).rate, 0);
}

}  // namespace
}  // namespace mervane::sandbox::test
