/*
 * Exercises the EUCP provider routes with form POSTs whose first answer line is a result code. The
 * tests cover prices and balances, sends that draw on the balance and land in the journal, replies
 * handed out once, call transfer, and injected faults. Each test starts a sandbox with account
 * SN1/KEY1 holding balance 3. It talks to the sandbox through one client with a five-second read
 * timeout.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "sandbox/eucp_provider.h"
#include "sandbox/sandbox_server.h"

namespace mervane::sandbox {
namespace {

// The routes as the library uses them: form POSTs, the code on the first answer line.
class EucpRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        AddEucp(m_sandbox);
        m_sandbox.AddAccount(kEucpProvider, {"SN1", "KEY1", "", 3});
        ASSERT_TRUE(m_sandbox.Start());
        m_client = std::make_unique<httplib::Client>("127.0.0.1",
                                                     m_sandbox.Port(kEucpProvider, kEucpServer));
        m_client->set_read_timeout(5, 0);
    }
    void TearDown() override { m_sandbox.Stop(); }

    // The answer body, or "no answer".
    std::string Post(const std::string& op, const std::string& fields,
                     const std::string& key = "KEY1") {
        // Every request starts with sn and key, so fields passed in must begin with '&'. A missing
        // answer or a non-200 status is folded into the returned string, so each test compares a
        // single value.
        auto result = m_client->Post("/eucp/" + op, "sn=SN1&key=" + key + fields,
                                     "application/x-www-form-urlencoded");
        if (!result) return "no answer";
        if (result->status != 200) return "status " + std::to_string(result->status);
        return result->body;
    }

    SandboxServer m_sandbox;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(EucpRoutes, AmountsFollowPriceAndBalance) {
    // Balance 3 at the default price 0.10 reads as 0.30, and at price 0.05 it reads 0.15. The
    // amount shown is balance times price.
    EXPECT_EQ(Post("balance", ""), "1\n0.30");
    EXPECT_EQ(Post("price", ""), "1\n0.10");
    m_sandbox.SetSetting(kEucpProvider, "Price", "0.05");
    EXPECT_EQ(Post("balance", ""), "1\n0.15");
    // A wrong key answers code 10 with an empty second line.
    EXPECT_EQ(Post("balance", "", "bad"), "10\n");
    auto result =
        m_client->Post("/eucp/price", "sn=nobody&key=KEY1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    // An unknown sn answers 100.
    EXPECT_EQ(result->body, "100\n");
}

TEST_F(EucpRoutes, SendDrawsTheBalanceAndJournalsGbkText) {
    // The percent-encoded bytes are GBK, and the journal keeps them as the GBK literal. The two
    // numbers draw 2 from the balance of 3.
    EXPECT_EQ(Post("send", "&numbers=139%2C138&text=%C4%E3%BA%C3&priority=3"), "1\n");
    EXPECT_EQ(Post("send", "&numbers=137&text=x&time=20300101000000&ext=12&priority=3"), "1\n");
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].numbers, (std::vector<std::string>{"139", "138"}));
    EXPECT_EQ(journal[0].text, "你好");
    EXPECT_EQ(journal[1].sendTime, "20300101000000");
    EXPECT_EQ(journal[1].extension, "12");
    // 3 - 2 - 1 = 0 after both sends. With nothing left, a plain send answers 17 and a timed one
    // 18.
    EXPECT_EQ(m_sandbox.Balance(kEucpProvider, "SN1"), 0);
    EXPECT_EQ(Post("send", "&numbers=139&text=x"), "17\n");
    EXPECT_EQ(Post("send", "&numbers=139&text=x&time=20300101000000"), "18\n");
}

TEST_F(EucpRoutes, ReplyLinesCarryEscapedFieldsAndAreTakenOnce) {
    m_sandbox.AddReply(kEucpProvider, {"SN1", "13900000001", "106", "你 &=", "20260101120000"});
    m_sandbox.AddReply(kEucpProvider, {"other", "13900000002", "", "x", "20260101120000"});
    // Only the reply for SN1 is handed out. Its text is GBK and percent-encoded, so the space, '&'
    // and '=' cannot break the key=value line.
    EXPECT_EQ(Post("receive", ""),
              "1\nmobile=13900000001&dest=106&text=%C4%E3%20%26%3D&time=20260101120000\n");
    // A second receive gets the code line alone. The other account's reply stays queued.
    EXPECT_EQ(Post("receive", ""), "1\n");
    EXPECT_EQ(m_sandbox.PendingReplies(kEucpProvider), 1u);
}

TEST_F(EucpRoutes, TransferAndFaults) {
    EXPECT_EQ(Post("transfer", "&mobile=13800138000"), "1\n");
    EXPECT_EQ(EucpTransfer(m_sandbox, "SN1"), "13800138000");
    EXPECT_EQ(Post("canceltransfer", ""), "1\n");
    // Cancelling with no transfer set answers 16. A non-numeric mobile answers 14.
    EXPECT_EQ(Post("canceltransfer", ""), "16\n");
    EXPECT_EQ(Post("transfer", "&mobile=abc"), "14\n");

    // SetFault replaces the previous fault, so the refusal below comes with status 200 rather than
    // 503.
    m_sandbox.SetFault(kEucpProvider, {.status = 503});
    EXPECT_EQ(Post("price", ""), "status 503");
    m_sandbox.SetFault(kEucpProvider, {.refusal = "201"});
    EXPECT_EQ(Post("send", "&numbers=139&text=x"), "201\n");
    // A refused send is not journaled.
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

}  // namespace
}  // namespace mervane::sandbox
