#include "messaging/batch_send.h"

#include <time.h>

#include <cerrno>

namespace mervane {

namespace {

// (<chrono> does not build with this room's execution character set.)
double NowSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool Unsent(const SendJournal::Batch& batch) {
    return !batch.started || batch.outcome == CallOutcome::Refused ||
           batch.outcome == CallOutcome::Unreached;
}

}  // namespace

BatchSend::BatchSend(SendJournal& journal, const RecordWriter& records, Pacing pacing)
    : m_journal(journal), m_records(records), m_pacing(std::move(pacing)) {
    if (!m_pacing.sleep)
        m_pacing.sleep = SleepMs;
}

CallResult BatchSend::CallPaced(const Submit& submit, const BatchRange& range) {
    int backoff = m_pacing.backoffMs;
    for (int attempt = 0;; ++attempt) {
        if (m_pacing.rate > 0 && m_lastCallSeconds >= 0) {
            const double wait = m_lastCallSeconds + 1.0 / m_pacing.rate - NowSeconds();
            if (wait > 0) m_pacing.sleep(static_cast<int>(wait * 1000 + 0.5));
        }
        m_lastCallSeconds = NowSeconds();
        CallResult result = submit(range);
        // Only a call that reached nobody may be made again.
        if (result.outcome != CallOutcome::Unreached || attempt >= m_pacing.retries) return result;
        m_pacing.sleep(backoff);
        backoff *= 2;
    }
}

BatchSend::Summary BatchSend::Run(SendJournal::State& state, const std::string& account,
                                  int channel, const Submit& submit) {
    Summary summary;
    const std::size_t total = state.plan.entries.size();
    for (std::size_t i = 0; i < state.batches.size(); ++i) {
        SendJournal::Batch& batch = state.batches[i];
        if (!Unsent(batch)) continue;
        if (m_progress && !m_progress(state.Submitted(), total)) {
            summary.stopped = true;
            break;
        }
        if (!m_journal.Intent(i, account, channel)) {
            summary.journalFailed = true;
            break;
        }
        batch.started = true;
        batch.outcome.reset();
        batch.account = account;
        batch.channel = channel;
        const CallResult result = CallPaced(submit, batch.range);
        batch.outcome = result.outcome;
        batch.code = result.code;
        batch.messageId = result.messageId;
        const bool journaled = m_journal.Outcome(i, result);
        if (result.Accepted()) {
            summary.submittedNow += batch.range.Count();
            // The record of what the provider took is written even when the journal failed.
            const RecordWriter::Result record =
                m_records.WriteSendRecord(state.plan.RecordOf(batch.range, result.messageId));
            if (record.ok) {
                batch.record = record.fileName;
                summary.records.push_back(record.fileName);
                if (journaled) m_journal.Recorded(i, record.fileName);
                if (m_recordSink) m_recordSink(record);
            }
        } else {
            summary.failure = result;
            summary.failedRange = batch.range;
            if (result.outcome != CallOutcome::Unknown) summary.failed = batch.range.Count();
        }
        if (!journaled) {
            summary.journalFailed = true;
            break;
        }
        if (!result.Accepted()) break;
    }
    summary.submitted = state.Submitted();
    summary.unknown = state.Unknown();
    summary.pending = state.Pending() - summary.failed;
    if (m_progress && !summary.stopped) m_progress(summary.submitted, total);
    return summary;
}

std::vector<std::string> BatchSend::CompleteRecords(SendJournal& journal,
                                                    SendJournal::State& state,
                                                    const RecordWriter& records) {
    std::vector<std::string> written;
    for (std::size_t i = 0; i < state.batches.size(); ++i) {
        SendJournal::Batch& batch = state.batches[i];
        if (batch.outcome != CallOutcome::Accepted || !batch.record.empty()) continue;
        const RecordWriter::Result record =
            records.WriteSendRecord(state.plan.RecordOf(batch.range, batch.messageId));
        if (!record.ok) continue;
        batch.record = record.fileName;
        journal.Recorded(i, record.fileName);
        written.push_back(record.fileName);
    }
    return written;
}

}  // namespace mervane
