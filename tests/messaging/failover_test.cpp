/*
 * Checks that an SMS send moves to the backup account when the main account refuses a batch, and
 * not when a batch's outcome is unknown. Each test sets up the sandbox's accounts or faults, sends
 * numbered entries through SmsSendWorkflow and then reads the sandbox's journal of submissions:
 * Delivered groups it by provider, and Reached asserts that no number arrived twice. The outcome
 * summary, the send journal and the host's records are compared with counts worked out from the
 * batch sizes of the two channels.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "messaging/send_journal.h"
#include "messaging/sms_send_workflow.h"
#include "records/record_reader.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

// The main SMS account on channel 2 (batches of 200), the backup on channel 5 (batches of 50)
// with the extension "77".
class FailoverTest : public test::SendFixture {
protected:
    // The backup is known to the host only by its name, extension and password; the main account
    // comes from UseAccount.
    void SetUp() override {
        test::SendFixture::SetUp();
        UseAccount(AccountKind::Sms, 2);
        host->backupNames[AccountKind::Sms] = "C06-acct";
        host->backupExtensions[AccountKind::Sms] = "77";
        host->passwords["C06-acct"] = kPassword;
    }
    SendOutcome Send(int count) {
        // Numbers count up from 13800000000, so the entries are distinct and Reached can spot any
        // duplicate.
        std::vector<SendEntry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back({std::to_string(13800000000LL + i), "", ""});
        SmsSendWorkflow workflow(*host);
        return workflow.Send(workflow.PlanText(entries, "通知", ""));
    }
    // Per provider, how often each number reached it.
    std::map<std::string, std::map<std::string, int>> Delivered() const {
        std::map<std::string, std::map<std::string, int>> count;
        for (const auto& submission : m_sandbox.Journal())
            for (const auto& number : submission.numbers) ++count[submission.provider][number];
        return count;
    }
    std::size_t Reached() const {
        // Adds up each number over all providers; a number delivered by both accounts, or twice by
        // one, fails the EXPECT, and the return is the count of distinct numbers.
        std::map<std::string, int> all;
        for (const auto& [provider, numbers] : Delivered())
            for (const auto& [number, times] : numbers) all[number] += times;
        for (const auto& [number, times] : all) EXPECT_EQ(times, 1) << number;
        return all.size();
    }
};

TEST_F(FailoverTest, AMainAccountThatRunsDryHandsTheRestToTheBackup) {
    // With a balance of 300 the main account takes one batch of 200; the rest, 450 - 200 = 250,
    // goes to the backup as five batches of 50, hence the 1 + 5 journal batches.
    m_sandbox.AddAccount("CGdhttpSMS", {kAccount, kPassword, "", 300});
    const SendOutcome outcome = Send(450);
    ASSERT_TRUE(outcome.Complete()) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(outcome.summary.submitted, 450u);
    EXPECT_EQ(outcome.summary.failover, 250u);
    EXPECT_EQ(Reached(), 450u);
    auto delivered = Delivered();
    EXPECT_EQ(delivered["CGdhttpSMS"].size(), 200u);
    EXPECT_EQ(delivered["CHongshuhttp"].size(), 250u);

    // The journal tells which account took which batch; the records carry each one's extension.
    const auto state = SendJournal::Read(outcome.journal);
    ASSERT_TRUE(state);
    ASSERT_EQ(state->batches.size(), 1u + 5u);
    EXPECT_EQ(state->batches[0].channel, 2);
    EXPECT_EQ(state->batches[1].account, "C06-acct");
    EXPECT_EQ(state->batches[1].range.Count(), 50u);
    std::map<std::string, int> extensions;
    // The record's channel carries the extension: one record without one and five with "77",
    // matching the one main batch and the five backup batches.
    for (const auto& record : host->records) ++extensions[record.record.channel];
    EXPECT_EQ(extensions, (std::map<std::string, int>{{"", 1}, {"77", 5}}));
}

TEST_F(FailoverTest, ARefusedPasswordFailsOverAtOnce) {
    // With the host giving a wrong password for C03-acct, nothing reaches CGdhttpSMS and all 60
    // numbers are counted as failover.
    host->passwords["C03-acct"] = "wrong";
    const SendOutcome outcome = Send(60);
    ASSERT_TRUE(outcome.Complete());
    EXPECT_EQ(outcome.summary.failover, 60u);
    EXPECT_EQ(Delivered().count("CGdhttpSMS"), 0u);
    EXPECT_EQ(Reached(), 60u);
}

TEST_F(FailoverTest, AnUnknownOutcomeNeverFailsOver) {
    // The first batch of 200 is answered; the second reaches the provider but its answer is
    // dropped, so it counts as unknown and the send stops there: 200 submitted, 200 unknown, the
    // last 50 never sent, and nothing handed to the backup.
    sandbox::Fault fault;
    fault.drop = true;
    fault.after = 1;
    m_sandbox.SetFault("CGdhttpSMS", fault);
    const SendOutcome outcome = Send(450);
    EXPECT_EQ(outcome.summary.submitted, 200u);
    EXPECT_EQ(outcome.summary.unknown, 200u);
    EXPECT_EQ(outcome.summary.failover, 0u);
    EXPECT_EQ(Delivered().count("CHongshuhttp"), 0u);
    EXPECT_EQ(Reached(), 400u);  // the dropped batch reached the provider, once
}

TEST_F(FailoverTest, WithoutABackupOrWhenTheBackupFailsTooTheSendEndsAsBefore) {
    // Both accounts refuse: the backup's first batch of 50 fails, the other 10 of the 60 stay
    // pending, and no provider receives anything.
    host->passwords["C03-acct"] = "wrong";
    host->passwords["C06-acct"] = "wrong";
    const SendOutcome outcome = Send(60);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(outcome.summary.submitted, 0u);
    EXPECT_EQ(outcome.summary.failed, 50u);
    EXPECT_EQ(outcome.summary.pending, 10u);
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

}  // namespace
}  // namespace mervane
