#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channels/channel_calls.h"
#include "messaging/send_journal.h"
#include "messaging/send_plan.h"
#include "records/record_writer.h"

namespace mervane {

// How hard a send leans on a provider: at most `rate` calls a second (0: no limit), and a call
// that reached nobody (no connection, 503) tried again after backoffMs, doubling, `retries`
// times. Nothing whose outcome is unknown is ever tried again.
struct Pacing {
    double rate = 0;
    int retries = 3;
    int backoffMs = 1000;
    std::function<void(int ms)> sleep;  // empty: the thread sleeps (HttpWaitScope::Pause)
};

// One way out for a send: an account, its channel, the provider call for a batch on that channel
// and that channel's batch size, pace and extension number.
struct SendRoute {
    std::string account;
    int channel = 0;
    std::string ext;
    std::size_t batchSize = 1;
    double rate = 0;  // calls a second, 0: no limit
    std::function<CallResult(const BatchRange& range)> submit;
};

// Carries out the batches of a plan in order, each through the journal: intent, provider call,
// outcome, record. The first batch that is not accepted ends the walk; so does a stop asked
// between batches, or a journal that cannot be written. Counts are recipients.
// With a backup route, a batch refused for a reason the other account can cure (its balance,
// its account or password, a provider that could not be reached) goes through the backup,
// and so does the rest of the send, cut into the backup channel's batches. A batch whose
// outcome is unknown is never sent again through either.
class BatchSend {
public:
    // The provider call for one batch; the workflow's own (an SMS batch or row, an MMS
    // snapshot and its submission).
    using Submit = std::function<CallResult(const BatchRange& range)>;
    // Between batches: recipients done so far and in all; false asks to stop.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;
    // Told of every record written (the records page adds it).
    using RecordSink = std::function<void(const RecordWriter::Result& record)>;

    struct Summary {
        std::size_t submitted = 0;  // recipients in accepted batches, earlier runs included
        std::size_t failed = 0;     // refused or unreached in this run
        std::size_t unknown = 0;    // outcome unknown, earlier runs included
        std::size_t pending = 0;    // not sent (after a failure or a stop)
        std::size_t submittedNow = 0;  // accepted in this run
        std::size_t failover = 0;      // accepted in this run through the backup route
        std::vector<std::string> records;  // record files written in this run
        std::optional<CallResult> failure;  // the call that ended the walk
        std::optional<BatchRange> failedRange;
        int failedChannel = -1;  // the channel of that call (the backup's after a failover)
        bool stopped = false;
        bool journalFailed = false;
        bool Complete() const { return failed == 0 && unknown == 0 && pending == 0; }
    };

    BatchSend(SendJournal& journal, const RecordWriter& records, Pacing pacing);

    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    void SetRecordSink(RecordSink sink) { m_recordSink = std::move(sink); }

    // Sends the batches of state.plan that state says were never sent (all of them for a new
    // send), through the main route and, after a curable refusal, the backup. state is updated
    // as the journal is.
    Summary Run(SendJournal::State& state, const SendRoute& main, const SendRoute* backup = nullptr);

    // Writes the missing records of accepted batches (a crash between the provider's answer
    // and the record); returns the files written.
    static std::vector<std::string> CompleteRecords(SendJournal& journal, SendJournal::State& state,
                                                    const RecordWriter& records);

private:
    CallResult CallPaced(const SendRoute& route, const BatchRange& range);
    // The send record of an accepted batch, with the extension and message id of the route
    // it went through.
    static SendRecord RecordFor(const SendJournal::State& state, const SendJournal::Batch& batch);

    SendJournal& m_journal;
    const RecordWriter& m_records;
    Pacing m_pacing;
    Progress m_progress;
    RecordSink m_recordSink;
    double m_lastCallSeconds = -1;
};

}  // namespace mervane
