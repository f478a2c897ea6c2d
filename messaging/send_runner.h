#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "messaging/batch_send.h"
#include "messaging/send_journal.h"
#include "messaging/send_plan.h"

namespace mervane {

class SendHost;

// What became of a send as a whole.
struct SendOutcome {
    bool started = false;            // the journal was written and the walk began
    std::string error;               // GBK; why it did not start
    BatchSend::Summary summary;
    std::filesystem::path journal;
    bool Complete() const { return started && summary.Complete() && !summary.stopped; }
};

// Runs a send plan through its journal with the host's progress and records, and the pacing of
// the channel's provider. The workflows give the provider call for one batch.
class SendRunner {
public:
    explicit SendRunner(SendHost& host);

    // A new send: the journal is created with the plan, then every batch.
    SendOutcome Run(const SendPlan& plan, const BatchSend::Submit& submit);
    // The never-sent batches of an unfinished send.
    SendOutcome Resume(const std::filesystem::path& journal, const BatchSend::Submit& submit);

    // The route a send takes over to when the main account fails it (none: the send ends).
    void SetBackup(SendRoute backup) { m_backup = std::move(backup); }

    // Tests shorten the waits.
    void SetPacing(Pacing pacing) { m_pacing = std::move(pacing); m_pacingSet = true; }

private:
    void MakeRecordFolder(RecordKind kind);
    SendOutcome Walk(SendJournal& journal, SendJournal::State& state,
                     const BatchSend::Submit& submit);

    SendHost& m_host;
    Pacing m_pacing;
    bool m_pacingSet = false;
    std::optional<SendRoute> m_backup;
};

}  // namespace mervane
