/*
 * Carries a send plan through its journal. Run creates a journal with a fresh state; Resume reads
 * an existing journal, writes records still owed and continues. Both end in Walk, which sets up
 * pacing, the record writer and progress, and runs the batches through BatchSend on the main route
 * with the optional backup. Walk finishes the journal once nothing is pending.
 */
#include "messaging/send_runner.h"

#include "channels/channel_calls.h"
#include "messaging/send_host.h"

namespace mervane {

SendRunner::SendRunner(SendHost& host) : m_host(host) {}

SendOutcome SendRunner::Run(const SendPlan& plan, const BatchSend::Submit& submit) {
    SendOutcome outcome;
    std::string error;
    auto journal = SendJournal::Create(m_host.ProgramFolder(), plan, error);
    // Nothing has been sent yet, and started stays false, so the error is the whole outcome.
    if (!journal) {
        outcome.error = "无法写入发送日志，未发送任何号码：" + error;
        return outcome;
    }
    SendJournal::State state = SendJournal::Fresh(plan);
    return Walk(*journal, state, submit);
}

SendOutcome SendRunner::Resume(const std::filesystem::path& file, const BatchSend::Submit& submit) {
    SendOutcome outcome;
    auto state = SendJournal::Read(file);
    std::string error;
    auto journal = state ? SendJournal::Open(file, error) : nullptr;
    if (!journal) {
        // When the state reads but the journal will not open and Running reports it in use, the
        // user is told it is still running. In every other failure the journal file's name is
        // reported.
        outcome.error = state && SendJournal::Running(file)
                            ? std::string("该发送仍在进行中，不能同时继续发送。")
                            : "无法读取发送日志：" + file.filename().string();
        return outcome;
    }
    MakeRecordFolder(state->plan.Kind());
    const RecordWriter records(m_host.ProgramFolder());
    // Records of batches the journal holds as accepted are written before any new batch is
    // submitted.
    BatchSend::CompleteRecords(*journal, *state, records);
    return Walk(*journal, *state, submit);
}

// A record that cannot be written is lost to the user: the folder is made if it is gone.
void SendRunner::MakeRecordFolder(RecordKind kind) {
    std::error_code ec;
    std::filesystem::create_directories(records::Folder(m_host.ProgramFolder(), kind), ec);
}

SendOutcome SendRunner::Walk(SendJournal& journal, SendJournal::State& state,
                             const BatchSend::Submit& submit) {
    SendOutcome outcome;
    outcome.started = true;
    outcome.journal = journal.File();
    Pacing pacing = m_pacing;
    // Pacing given through SetPacing is used as it is. Otherwise the rate comes from the host's
    // channel calls for this channel and kind.
    if (!m_pacingSet) pacing.rate = m_host.Calls().Rate(state.plan.channel, state.plan.IsMms());
    MakeRecordFolder(state.plan.Kind());
    const RecordWriter records(m_host.ProgramFolder());
    BatchSend send(journal, records, pacing);
    send.SetProgress([this](std::size_t done, std::size_t total) {
        return m_host.Progress(done, total);
    });
    send.SetRecordSink([this](const RecordWriter::Result& record) { m_host.RecordWritten(record); });
    const SendPlan& plan = state.plan;
    const SendRoute main{plan.account, plan.channel, plan.ext, plan.batchSize, pacing.rate, submit};
    outcome.summary = send.Run(state, main, m_backup ? &*m_backup : nullptr);
    // Nothing left to send: the send is over, whatever could not be known stays listed.
    if (state.Pending() == 0) journal.Finish(SendJournal::End::Done);
    return outcome;
}

}  // namespace mervane
