#include "channels/channel_calls.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"
#include "tests/support/program_folder.h"

// What a send learns from one provider call when the provider misbehaves: the sandbox's
// faults through the real adapters, and each provider's refusal of an exhausted balance.
namespace mervane {
namespace {

constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";
constexpr const char* kNumbers = "13900000001,13900000002";

class ChannelCallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddHttpSmsProviders(m_sandbox);
        sandbox::AddHttpMmsProviders(m_sandbox);
        sandbox::AddSoapServices(m_sandbox);
        for (const auto& [provider, server] : m_sandbox.Servers())
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        ASSERT_TRUE(m_sandbox.Start());
        m_folder.Write("Parameter/providers.ini", m_sandbox.ProvidersIni());
    }
    void TearDown() override { m_sandbox.Stop(); }

    CallResult Send(int channel, const SmsCall& call = {kNumbers, "测试", "", ""}) const {
        ChannelCalls calls(ProviderSettings::InProgramFolder(m_folder.Path()), m_folder.Path(),
                           nullptr);
        // Qijitongxun keys its accounts by the service code.
        const AdapterAccount account{kAccount, kPassword, kAccount, "corp", "prd"};
        return calls.SubmitSms(channel, account, call);
    }

    sandbox::SandboxServer m_sandbox;
    test::ProgramFolder m_folder;
};

const char* Name(CallOutcome outcome) {
    switch (outcome) {
        case CallOutcome::Accepted:
            return "Accepted";
        case CallOutcome::Refused:
            return "Refused";
        case CallOutcome::Unreached:
            return "Unreached";
        case CallOutcome::Unknown:
            return "Unknown";
    }
    return "?";
}

// Channel 8 under each fault: whether the send may count the batch, resend it, or must leave
// it as unknown, and whether the provider journaled it.
TEST_F(ChannelCallsTest, FaultsGiveTheOutcomeTheJournalBearsOut) {
    const std::string baixin = "CBaixinhttpSMS";
    struct Case {
        const char* name;
        sandbox::Fault fault;
        CallOutcome outcome;
        bool journaled;
    };
    sandbox::Fault none;
    sandbox::Fault drop;
    drop.drop = true;
    sandbox::Fault busy;
    busy.status = 503;
    sandbox::Fault broken;
    broken.status = 500;
    sandbox::Fault refusal;
    refusal.refusal = "-3";
    // The provider took the batch; its answer "0" cut to nothing, or a page of a gateway, is
    // no word of its own and never success.
    sandbox::Fault truncated;
    truncated.truncated = true;
    sandbox::Fault malformed;
    malformed.malformed = true;
    const Case cases[] = {
        {"none", none, CallOutcome::Accepted, true},
        {"drop", drop, CallOutcome::Unknown, true},
        {"truncated", truncated, CallOutcome::Unknown, true},
        {"malformed", malformed, CallOutcome::Unknown, true},
        {"503", busy, CallOutcome::Unreached, false},
        {"500", broken, CallOutcome::Unknown, false},
        {"refusal", refusal, CallOutcome::Refused, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sandbox.SetFault(baixin, c.fault);
        const std::size_t before = m_sandbox.Journal().size();
        const CallResult result = Send(8);
        EXPECT_STREQ(Name(result.outcome), Name(c.outcome)) << "code " << result.code;
        if (c.outcome == CallOutcome::Unknown) {
            EXPECT_NE(result.code, 1);
        }
        EXPECT_EQ(m_sandbox.Journal().size(), before + (c.journaled ? 1 : 0));
    }

    // The rate limit's 503 asks to come back later: nothing was taken.
    sandbox::Fault limit;
    limit.rate = 1;
    m_sandbox.AddAccount(baixin, {kAccount, kPassword, "", 10});
    m_sandbox.SetFault(baixin, limit);
    const std::size_t before = m_sandbox.Journal().size();
    EXPECT_STREQ(Name(Send(8).outcome), "Accepted");
    EXPECT_STREQ(Name(Send(8).outcome), "Unreached");
    EXPECT_EQ(m_sandbox.Journal().size(), before + 1);

    // The second batch of a send fails when the provider goes away after the first.
    sandbox::Fault afterOne;
    afterOne.drop = true;
    afterOne.after = 1;
    m_sandbox.SetFault(baixin, afterOne);
    EXPECT_STREQ(Name(Send(8).outcome), "Accepted");
    EXPECT_STREQ(Name(Send(8).outcome), "Unknown");

    // No listener at all: refused connection.
    m_sandbox.Stop();
    EXPECT_STREQ(Name(Send(8).outcome), "Unreached");
}

// A balance too small for the batch: every provider refuses with its own code, which the send
// turns into its "balance exhausted" message, and nothing is journaled or charged.
TEST_F(ChannelCallsTest, ExhaustedBalanceIsEachProvidersRefusal) {
    struct Case {
        int channel;
        int code;
        const char* text;  // where the adapter hands the provider's reason on (GBK)
    };
    const Case cases[] = {
        {1, 3, ""},                // the platform's State
        {2, 6, ""},                // "账户余额不足！"
        {3, -13, ""},              // "账户余额不足！"
        {4, -4, ""},               // "余额不足！"
        {5, 100, ""},              // "余额不足！"
        {7, 102, "余额不足"},      // the adapter's error text
        {8, -6, ""},               // "账户余额不足！"
        {9, -1, "余额不足"},       // the adapter's error text
        {10, -8, ""},              // "余额不足！"
        {12, 3, ""},               // "账户余额不足！"
        {13, 2005, ""},            // no message of its own
        {14, 1001, "余额不足！"},  // the reason in the id buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        const std::string provider = ChannelCalls::AdapterName(c.channel, false);
        m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 1});
        const CallResult result = Send(c.channel);
        EXPECT_EQ(result.code, c.code) << gbk::ToUtf8(result.error);
        EXPECT_STREQ(Name(result.outcome), "Refused");
        if (*c.text) {
            EXPECT_NE((result.error + result.providerText).find(c.text), std::string::npos)
                << gbk::ToUtf8(result.error) << " / " << gbk::ToUtf8(result.providerText);
        }
        EXPECT_EQ(m_sandbox.Balance(provider, kAccount), 1);
    }
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

// A text can never change the request that carries it: every character a URL or form gives a
// meaning to arrives as text, and the international "+" of a number arrives as "+".
TEST_F(ChannelCallsTest, TextAndNumbersArriveIntactOnEveryChannel) {
    std::mutex mutex;
    std::vector<std::string> log;
    m_sandbox.SetLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        log.push_back(line);
    });
    // GBK, with a field of channel 8's number list inside: it arrives as text, adding no number.
    const std::string text = "a&b=c+d%e#f 中文&Phones=13911112222";
    const std::vector<std::string> numbers = {"+8613800138000", "13900000002"};
    struct Case {
        int channel;
        bool textInQuery;     // the text travels in the request line (and so in the log)
        bool numbersInQuery;  // so do the numbers
    };
    const Case cases[] = {
        {1, false, false}, {2, true, true},  {3, true, true},    {4, false, false},
        {5, true, true},   {7, true, false}, {8, true, false},   {9, false, false},
        {10, true, true},  {12, true, true}, {13, false, false}, {14, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        ASSERT_TRUE(ChannelCalls::SendsSms(c.channel));
        m_sandbox.ClearJournal();
        {
            std::lock_guard lock(mutex);
            log.clear();
        }
        const CallResult result = Send(c.channel, {numbers[0] + "," + numbers[1], text, "", ""});
        EXPECT_STREQ(Name(result.outcome), "Accepted") << "code " << result.code;
        const std::vector<sandbox::Submission> journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].text, text) << gbk::ToUtf8(journal[0].text);
        EXPECT_EQ(journal[0].numbers, numbers);

        std::lock_guard lock(mutex);
        std::string lines;
        for (const std::string& line : log) lines += line + "\n";
        // The text's ASCII part, encoded alike in GBK and UTF-8.
        if (c.textInQuery) {
            EXPECT_NE(lines.find("a%26b%3Dc%2Bd%25e%23f%20"), std::string::npos) << lines;
        }
        EXPECT_EQ(lines.find("b=c"), std::string::npos) << lines;
        EXPECT_EQ(lines.find("&Phones="), std::string::npos) << lines;
        if (c.numbersInQuery) {
            EXPECT_NE(lines.find("%2B8613800138000"), std::string::npos) << lines;
        }
        EXPECT_EQ(lines.find("+86"), std::string::npos) << lines;
    }
    m_sandbox.SetLogger(nullptr);
}

}  // namespace
}  // namespace mervane
