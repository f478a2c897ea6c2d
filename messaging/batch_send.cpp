/*
 * Carries out a send plan's batches through the providers, journaling each step so that a stopped
 * or interrupted send can be resumed. Run walks state.batches in order and skips those already
 * sent. For each batch it journals the intent, makes the call through CallPaced and journals the
 * outcome; for an accepted batch it also writes the send record. A curable refusal on the main
 * route re-cuts the rest of the send for the backup and continues through it. CompleteRecords
 * writes the records that accepted batches lack. m_lastCallSeconds is shared by every call of one
 * BatchSend, so the pace holds across batches and routes.
 */
#include "messaging/batch_send.h"

#include <time.h>

#include "common/http_wait_scope.h"

namespace mervane {

namespace {

// (<chrono> does not build with this room's execution character set.)
double NowSeconds() {
    // A monotonic clock keeps the pacing waits unaffected by changes to the wall clock.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A started batch with no outcome, or an Unknown one, is not unsent, so it is never sent again.
bool Unsent(const SendJournal::Batch& batch) {
    return !batch.started || batch.outcome == CallOutcome::Refused ||
           batch.outcome == CallOutcome::Unreached;
}

}  // namespace

BatchSend::BatchSend(SendJournal& journal, const RecordWriter& records, Pacing pacing)
    : m_journal(journal), m_records(records), m_pacing(std::move(pacing)) {
    // The window of a send keeps painting through the pauses too.
    if (!m_pacing.sleep) m_pacing.sleep = HttpWaitScope::Pause;
}

CallResult BatchSend::CallPaced(const SendRoute& route, const BatchRange& range) {
    // The backoff starts afresh for each batch, and a route's own rate overrides the pacing's.
    int backoff = m_pacing.backoffMs;
    const double rate = route.rate > 0 ? route.rate : m_pacing.rate;
    for (int attempt = 0;; ++attempt) {
        // Calls are spaced 1/rate seconds from the start of the previous call. At rate 2, a call
        // made 0.3 s ago gives a wait of 0.2 s, slept as 200 ms. The first call of a BatchSend
        // never waits.
        if (rate > 0 && m_lastCallSeconds >= 0) {
            const double wait = m_lastCallSeconds + 1.0 / rate - NowSeconds();
            if (wait > 0) m_pacing.sleep(static_cast<int>(wait * 1000 + 0.5));
        }
        m_lastCallSeconds = NowSeconds();
        CallResult result = route.submit(range);
        // Only a call that reached nobody may be made again.
        if (result.outcome != CallOutcome::Unreached || attempt >= m_pacing.retries) return result;
        // With 3 retries and a 1000 ms backoff, an unreached batch is tried four times, sleeping
        // 1000, 2000 and 4000 ms between tries, plus any rate wait.
        m_pacing.sleep(backoff);
        backoff *= 2;
    }
}

SendRecord BatchSend::RecordFor(const SendJournal::State& state, const SendJournal::Batch& batch) {
    const SendPlan& plan = state.plan;
    SendRecord record = plan.RecordOf(batch.range, batch.messageId);
    // Only a batch sent through an account other than the plan's takes the route's extension and
    // message id; the others keep what plan.RecordOf gives.
    if (!batch.account.empty() && batch.account != plan.account) {
        // A batch that went through the backup account carries that account's extension, and
        // a message id unless its channel gives none.
        record.extension = batch.ext;
        record.msgid.reset();
        if (batch.channel != 0) record.msgid = batch.messageId;
    }
    return record;
}

BatchSend::Summary BatchSend::Run(SendJournal::State& state, const SendRoute& main,
                                  const SendRoute* backup) {
    Summary summary;
    const SendRoute* route = &main;
    const std::size_t total = state.plan.entries.size();
    for (std::size_t i = 0; i < state.batches.size(); ++i) {
        if (!Unsent(state.batches[i])) continue;
        // The stop is checked before the batch is touched, so that batch stays pending.
        if (m_progress && !m_progress(state.Submitted(), total)) {
            summary.stopped = true;
            break;
        }
        // The intent is journaled before the state changes or the call is made, so a failed write
        // leaves this batch unsent.
        if (!m_journal.Intent(i, route->account, route->channel, route->ext)) {
            summary.journalFailed = true;
            break;
        }
        SendJournal::Batch& batch = state.batches[i];
        batch.started = true;
        batch.outcome.reset();
        batch.account = route->account;
        batch.channel = route->channel;
        batch.ext = route->ext;
        const CallResult result = CallPaced(*route, batch.range);
        batch.outcome = result.outcome;
        batch.code = result.code;
        batch.messageId = result.messageId;
        // A failed outcome write does not undo the outcome held in state; it is reported through
        // journalFailed.
        const bool journaled = m_journal.Outcome(i, result);
        if (!journaled) summary.journalFailed = true;
        if (result.Accepted()) {
            summary.submittedNow += batch.range.Count();
            if (route != &main) summary.failover += batch.range.Count();
            // The record of what the provider took is written even when the journal failed.
            const RecordWriter::Result record = m_records.WriteSendRecord(RecordFor(state, batch));
            if (record.ok) {
                batch.record = record.fileName;
                summary.records.push_back(record.fileName);
                if (journaled) m_journal.Recorded(i, record.fileName);
                if (m_recordSink) m_recordSink(record);
            }
            // An accepted batch whose outcome was not journaled ends the walk once its record is
            // written.
            if (!journaled) break;
            continue;
        }
        // Nothing of this batch was taken: the backup account may take it and the rest.
        const bool curable = result.outcome == CallOutcome::Unreached ||
                             (result.outcome == CallOutcome::Refused &&
                              ChannelCalls::CuredByAnotherAccount(route->channel,
                                                                  state.plan.IsMms(), result));
        // A failover happens at most once and only from the main route; a failure on the backup
        // ends the walk.
        if (journaled && curable && backup && route == &main && backup->submit) {
            const std::size_t first = batch.range.first;
            // The journal is re-cut first and the state only if that succeeds, so both split from
            // the same first recipient into backup->batchSize batches.
            if (m_journal.Rebatch(first, backup->batchSize)) {
                SendJournal::Rebatch(state, first, backup->batchSize);
                route = backup;
                --i;  // the same recipients, now through the backup
                continue;
            }
            summary.journalFailed = true;
        }
        summary.failure = result;
        summary.failedRange = batch.range;
        summary.failedChannel = route->channel;
        // An Unknown outcome counts nothing as failed; state.Unknown counts it instead.
        if (result.outcome != CallOutcome::Unknown) summary.failed = batch.range.Count();
        break;
    }
    summary.submitted = state.Submitted();
    summary.unknown = state.Unknown();
    // The failed recipients are taken out of pending, so the refused batch is counted only once.
    summary.pending = state.Pending() - summary.failed;
    // A last progress call reports the final count, except after a stop.
    if (m_progress && !summary.stopped) m_progress(summary.submitted, total);
    return summary;
}

std::vector<std::string> BatchSend::CompleteRecords(SendJournal& journal,
                                                    SendJournal::State& state,
                                                    const RecordWriter& records) {
    std::vector<std::string> written;
    for (std::size_t i = 0; i < state.batches.size(); ++i) {
        SendJournal::Batch& batch = state.batches[i];
        // Only accepted batches without a record are written. A failed write is skipped and left
        // for a later call.
        if (batch.outcome != CallOutcome::Accepted || !batch.record.empty()) continue;
        const RecordWriter::Result record = records.WriteSendRecord(RecordFor(state, batch));
        if (!record.ok) continue;
        batch.record = record.fileName;
        journal.Recorded(i, record.fileName);
        written.push_back(record.fileName);
    }
    return written;
}

}  // namespace mervane
