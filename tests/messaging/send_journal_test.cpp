/*
 * Exercises the per-send journal and the runner that drives it. SendJournal's Create, Read,
 * Unfinished, Running and Open work on a file in the test program folder, and SendRunner's Run and
 * Resume call a scripted provider instead of a real one. Submitted, Unknown and Pending count
 * recipients, not batches: ten recipients in batches of three start as Pending 10. Each test
 * builds its plan with TenNumbers and sends through a runner from Runner. It then checks the calls
 * the Script lambda recorded and the journal state read back from disk.
 */
#include "messaging/send_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "messaging/send_runner.h"
#include "tests/messaging/send_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

// Ten recipients in batches of three (3, 3, 3, 1); names and texts with the journal's own
// separators in them.
SendPlan TenNumbers() {
    SendPlan plan;
    plan.type = SendPlan::Type::Sms;
    plan.channel = 2;
    plan.account = "C03-acct";
    plan.text = "晚报\t第一期\r\n\\完";
    plan.batchSize = 3;
    for (int i = 0; i < 10; ++i)
        plan.entries.push_back({"1380013800" + std::to_string(i), i == 4 ? "张,三\t" : "", ""});
    return plan;
}

class SendJournalTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    test::ScriptedUi ui;
    // Declared after folder and ui because members initialise in declaration order, and the host
    // is built from both.
    test::TestSendHost host{ui, folder.Path(), nullptr};

    // A runner whose provider call answers from a script of outcomes, one per call, and
    // remembers the numbers of every call.
    BatchSend::Submit Script(std::vector<CallOutcome> outcomes, const SendPlan& plan) {
        // outcomes is copied into the lambda but plan is captured by reference, so the plan must
        // outlive every call. calls.size() is read before the push, so call n gets outcomes[n] and
        // message id "id" followed by n. Past the end of the script every call is Accepted:
        // Script({Accepted, Refused}) accepts call 0, refuses call 1 and accepts every later call.
        return [this, outcomes, &plan](const BatchRange& range) {
            CallResult result;
            result.outcome = calls.size() < outcomes.size() ? outcomes[calls.size()]
                                                            : CallOutcome::Accepted;
            result.messageId = "id" + std::to_string(calls.size());
            calls.push_back(plan.Numbers(range));
            return result;
        };
    }
    SendRunner Runner() {
        SendRunner runner(host);
        // Sleeps are recorded in slept instead of being taken; with these settings two retries of
        // one batch record 1 and then 2.
        runner.SetPacing({0, 2, 1, [this](int ms) { slept.push_back(ms); }});
        return runner;
    }

    std::vector<std::string> calls;
    std::vector<int> slept;
};

TEST_F(SendJournalTest, ThePlanReadsBackAsWrittenAndTheFileIsPrivate) {
    const SendPlan plan = TenNumbers();
    std::string error;
    auto journal = SendJournal::Create(folder.Path(), plan, error);
    ASSERT_TRUE(journal) << error;
    struct stat info {};
    ASSERT_EQ(stat(journal->File().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits, so the file must be readable and writable
    // by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const auto state = SendJournal::Read(journal->File());
    ASSERT_TRUE(state);
    EXPECT_EQ(state->plan.text, plan.text);
    EXPECT_EQ(state->plan.account, "C03-acct");
    ASSERT_EQ(state->plan.entries.size(), 10u);
    EXPECT_EQ(state->plan.entries[4].name, "张,三\t");
    ASSERT_EQ(state->batches.size(), 4u);
    // Nothing has been tried yet, so all ten numbers are pending; with no end written, the journal
    // is listed as unfinished.
    EXPECT_EQ(state->Pending(), 10u);
    EXPECT_FALSE(state->end);
    EXPECT_EQ(SendJournal::Unfinished(folder.Path()), std::vector<fs::path>{journal->File()});
    // The record's column of names keeps its commas apart.
    EXPECT_EQ(plan.Names({3, 6}), ",张，三\t,");
}

TEST_F(SendJournalTest, ACrashLeavesAcceptedUnknownAndUnsentBatchesApart) {
    const SendPlan plan = TenNumbers();
    std::string error;
    auto journal = SendJournal::Create(folder.Path(), plan, error);
    ASSERT_TRUE(journal);
    CallResult accepted;
    accepted.outcome = CallOutcome::Accepted;
    accepted.messageId = "M1";
    // Batch 0 went through but its record was never written; batch 1 was under way.
    ASSERT_TRUE(journal->Intent(0, "C03-acct", 2));
    ASSERT_TRUE(journal->Outcome(0, accepted));
    // Intent is written before a batch's call and Outcome after it. Batch 1 gets an intent with no
    // outcome, the state a crash during its call would leave.
    ASSERT_TRUE(journal->Intent(1, "C03-acct", 2));
    journal.reset();
    {
        // A half-written line appended after the journal is closed must not turn batch 1 into an
        // accepted batch; it stays unknown below.
        std::ofstream torn(SendJournal::Unfinished(folder.Path()).at(0), std::ios::app);
        torn << "outcome\t1\taccep";  // cut mid-line
    }
    const fs::path file = SendJournal::Unfinished(folder.Path()).at(0);
    auto state = SendJournal::Read(file);
    ASSERT_TRUE(state);
    // Batch 0 gives 3 submitted numbers, batch 1 gives 3 unknown, and batches 2 and 3 leave 3 + 1
    // = 4 pending.
    EXPECT_EQ(state->Submitted(), 3u);
    EXPECT_EQ(state->Unknown(), 3u);
    EXPECT_EQ(state->Pending(), 4u);

    // Resuming writes the missing record and sends only batches 2 and 3.
    SendRunner runner = Runner();
    // Every call in this resume is accepted, but the unknown batch 1 is not sent again. So
    // submitted becomes 3 + 3 + 1 = 7, and its 3 numbers stay unknown.
    const SendOutcome outcome = runner.Resume(file, Script({}, state->plan));
    ASSERT_TRUE(outcome.started) << outcome.error;
    EXPECT_EQ(calls, (std::vector<std::string>{"13800138006,13800138007,13800138008",
                                               "13800138009"}));
    EXPECT_EQ(outcome.summary.submitted, 7u);
    EXPECT_EQ(outcome.summary.unknown, 3u);
    EXPECT_EQ(outcome.summary.pending, 0u);
    const auto after = SendJournal::Read(file);
    ASSERT_TRUE(after);
    // Resuming wrote the record that batch 0 lacked, and ended the journal so it no longer counts
    // as unfinished.
    EXPECT_EQ(after->batches[0].record.empty(), false);
    EXPECT_EQ(after->end, SendJournal::End::Done);
    // One record per accepted batch: the recovered one and the two sent now.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "SendSMSFile"),
                            fs::directory_iterator()),
              3);
    EXPECT_TRUE(SendJournal::Unfinished(folder.Path()).empty());
}

TEST_F(SendJournalTest, AFailedBatchLeavesTheRestForTheNextSendAndNothingIsSentTwice) {
    const SendPlan plan = TenNumbers();
    SendRunner runner = Runner();
    // The second batch is refused: the first stays sent, the rest waits.
    SendOutcome first = runner.Run(plan, Script({CallOutcome::Accepted, CallOutcome::Refused}, plan));
    // A refusal counts its batch (3 numbers) as failed and ends the run, leaving batches 2 and 3
    // pending; only batch 0 produced a record.
    ASSERT_TRUE(first.started);
    EXPECT_EQ(first.summary.submitted, 3u);
    EXPECT_EQ(first.summary.failed, 3u);
    EXPECT_EQ(first.summary.pending, 4u);
    EXPECT_EQ(host.records.size(), 1u);
    ASSERT_EQ(SendJournal::Unfinished(folder.Path()), std::vector<fs::path>{first.journal});

    calls.clear();
    // A refused batch is tried again on resume, unlike an unknown one. So the calls are batches 1,
    // 2 and 3, and the total reaches 3 + 3 + 3 + 1 = 10.
    const SendOutcome second = runner.Resume(first.journal, Script({}, plan));
    EXPECT_EQ(calls.size(), 3u);  // batches 1, 2 and 3; never batch 0 again
    EXPECT_EQ(calls.front(), "13800138003,13800138004,13800138005");
    EXPECT_EQ(second.summary.submitted, 10u);
    EXPECT_TRUE(second.Complete());
}

TEST_F(SendJournalTest, UnreachedCallsAreRetriedWithBackoffAndUnknownOnesNever) {
    const SendPlan plan = TenNumbers();
    SendRunner runner = Runner();
    const SendOutcome outcome = runner.Run(
        plan, Script({CallOutcome::Unreached, CallOutcome::Unreached, CallOutcome::Accepted,
                      CallOutcome::Unknown},
                     plan));
    // Batch 0 went through at the third try; batch 1's outcome is unknown and ends the send.
    EXPECT_EQ(calls.size(), 4u);
    // Two unreached tries of batch 0 sleep 1 and then 2 before the next try. The unknown fourth
    // call is not retried, and leaves batches 2 and 3 (4 numbers) pending.
    EXPECT_EQ(slept, (std::vector<int>{1, 2}));
    EXPECT_EQ(outcome.summary.submitted, 3u);
    EXPECT_EQ(outcome.summary.unknown, 3u);
    EXPECT_EQ(outcome.summary.failed, 0u);
    EXPECT_EQ(outcome.summary.pending, 4u);
    EXPECT_EQ(outcome.summary.failure->outcome, CallOutcome::Unknown);
}

TEST_F(SendJournalTest, ASendStillRunningIsNeverContinuedBesideIt) {
    const SendPlan plan = TenNumbers();
    std::string error;
    auto running = SendJournal::Create(folder.Path(), plan, error);
    ASSERT_TRUE(running);
    // While this object lives, Running reports the file as in use. Open refuses it, and Resume
    // neither starts nor makes a call.
    EXPECT_TRUE(SendJournal::Running(running->File()));
    EXPECT_FALSE(SendJournal::Open(running->File(), error));
    SendRunner runner = Runner();
    const SendOutcome outcome = runner.Resume(running->File(), Script({}, plan));
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(calls.empty());

    const fs::path file = running->File();
    running.reset();  // the sending process ended
    // Once the writing object is gone, the same file can be opened for continuing.
    EXPECT_FALSE(SendJournal::Running(file));
    EXPECT_TRUE(SendJournal::Open(file, error));
}

TEST_F(SendJournalTest, AProviderRateIsReadFromItsSectionAndAPacedSendCompletes) {
    folder.Write("Parameter/providers.ini",
                 "[CGdhttpSMS]\r\nRate=4\r\n[CBaixinhttpSMS]\r\nRate=fast\r\n");
    // Channel 2's section gives 4. A value that is not a number and a channel with no section both
    // read as 0, meaning no limit.
    EXPECT_EQ(host.Calls().Rate(2, false), 4.0);
    EXPECT_EQ(host.Calls().Rate(8, false), 0.0);  // not a number: no limit
    EXPECT_EQ(host.Calls().Rate(3, false), 0.0);

    const SendPlan plan = TenNumbers();
    SendRunner runner(host);  // the pacing of the plan's channel (2) from the settings
    const SendOutcome outcome = runner.Run(plan, Script({}, plan));
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(SendJournalTest, AStopBetweenBatchesSendsNoMore) {
    const SendPlan plan = TenNumbers();
    // With stopAfter at 6, two batches (6 numbers) go out and the last 4 numbers stay pending, so
    // the send is incomplete.
    host.stopAfter = 6;
    SendRunner runner = Runner();
    const SendOutcome outcome = runner.Run(plan, Script({}, plan));
    EXPECT_TRUE(outcome.summary.stopped);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(outcome.summary.pending, 4u);
    EXPECT_FALSE(outcome.Complete());
}

}  // namespace
}  // namespace mervane
