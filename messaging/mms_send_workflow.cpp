#include "messaging/mms_send_workflow.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "common/ui.h"
#include "messaging/mms_code_messages.h"
#include "messaging/send_host.h"
#include "messaging/send_journal.h"
#include "mms/file_system_parts.h"
#include "mms/mms_document_folder.h"
#include "mms/mms_document_reader.h"
#include "mms/mms_document_writer.h"
#include "mms/mms_send_snapshot.h"
#include "shell/channel_account.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

// The plans' copies of their documents lie beside the journals: "MmsPlan-%d/MmsPlan-%d.ini".
constexpr const char* kPlanPrefix = "MmsPlan-";
constexpr int kPlanLimit = 30000;
constexpr std::uint16_t kPlayTime = 5;
constexpr const char* kLoadFailed = "装载文件错！";

// The send time a channel is given: none where the platform takes no schedule; channel 0's
// platform takes the minute, so that is the moment the records carry too.
std::string SendTime(int channel, const std::string& time14) {
    if (time14.empty() || !ChannelCalls::SchedulesMms(channel)) return {};
    if (channel == 0) return time14.substr(0, 12) + "00";
    return time14;
}

SendPlan BasePlan(SendHost& host, SendPlan::Type type, const std::string& time14, int sendChannel) {
    SendPlan plan;
    plan.type = type;
    plan.account = host.AccountName(AccountKind::Mms);
    plan.channel = ParseChannelAccount(plan.account, AccountKind::Mms).channel;
    plan.ext = host.Extension(AccountKind::Mms);
    plan.time = SendTime(plan.channel, time14);
    // Channel 0's records carry the scheduled time, the others the time of sending.
    plan.recordTime = plan.channel == 0 ? plan.time : std::string();
    plan.recordsMsgid = plan.channel != 0;
    plan.sendType = sendChannel == 1 ? 2 : 1;
    plan.batchSize = MmsSendWorkflow::BatchSize(plan.channel);
    return plan;
}

// The frame's place in the plan's copy: the file numbers frames without gaps, so empty slots
// before it do not count; -1 when the frame is not written at all (no row has a text for it).
int FrameInCopy(const MMSDocument& document, int frame) {
    if (frame < 0 || frame >= MMSDocument::kFrameCount || document.frames[frame].IsEmpty())
        return -1;
    int place = 0;
    for (int k = 0; k < frame; ++k)
        if (!document.frames[k].IsEmpty()) ++place;
    return place;
}

// The plan's copy as the adapters' snapshots are made from it; nullopt when a part is gone.
std::optional<MMSDocument> LoadCopy(const std::string& gbkPath, const fs::path& programFolder) {
    const fs::path file = files::FsPath(gbkPath);
    const auto bytes = files::ReadFile(file);
    if (!bytes) return std::nullopt;
    FileSystemParts parts(programFolder);
    MMSDocument document;
    const auto read = MMSDocumentReader(parts).Read(*bytes, files::GbkName(file.parent_path()),
                                                    document, kPlayTime);
    if (!read.dropped.empty()) return std::nullopt;
    return document;
}

// Nothing left the program: the document could not be read or its snapshot not written.
// Trying again would find the same files.
CallResult NotLoaded() {
    CallResult result;
    result.code = 1;
    result.outcome = CallOutcome::Refused;
    result.error = kLoadFailed;
    return result;
}

// What the batches of one run share: the loaded copy and, on channel 5, the upload's id.
struct BatchState {
    const ChannelCalls* calls = nullptr;
    fs::path programFolder;
    SendPlan plan;
    AdapterAccount account;
    bool loaded = false;
    std::optional<MMSDocument> document;
    std::string mmsId;
};

std::vector<std::string> NumbersOf(const SendPlan& plan, BatchRange range) {
    std::vector<std::string> numbers;
    for (std::size_t i = range.first; i < range.end && i < plan.entries.size(); ++i)
        numbers.push_back(plan.entries[i].number);
    return numbers;
}

CallResult Deliver(BatchState& state, const MMSDocument& document, BatchRange range) {
    if (state.mmsId.empty()) {
        const auto snapshot = MMSSendSnapshot(state.programFolder).Write(document, {});
        if (!snapshot.ok) return NotLoaded();
        CallResult upload = state.calls->UploadMms(
            state.account,
            {snapshot.gbkPath, "", state.plan.time, state.plan.sendType, state.plan.ext});
        MMSSendSnapshot::Remove(snapshot);
        if (!upload.Accepted()) {
            // An upload reaches no recipient, whatever became of it.
            if (upload.outcome != CallOutcome::Refused) upload.outcome = CallOutcome::Unreached;
            return upload;
        }
        state.mmsId = upload.mmsId;
    }
    return state.calls->DeliverMms(state.account, state.mmsId, state.plan.Numbers(range));
}

CallResult SubmitBatch(BatchState& state, BatchRange range) {
    if (!state.loaded) {
        state.document = LoadCopy(state.plan.document, state.programFolder);
        state.loaded = true;
    }
    if (!state.document) return NotLoaded();
    const SendPlan& plan = state.plan;
    const MMSDocument* document = &*state.document;
    MMSDocument personal;
    if (plan.type == SendPlan::Type::PersonalMms && range.first < plan.entries.size()) {
        personal =
            MMSSendSnapshot::WithFrameText(*document, plan.frame, plan.entries[range.first].text);
        document = &personal;
    }
    if (plan.channel == 5) return Deliver(state, *document, range);

    const auto snapshot =
        MMSSendSnapshot(state.programFolder).Write(*document, NumbersOf(plan, range));
    if (!snapshot.ok) return NotLoaded();
    CallResult result = state.calls->SubmitMms(
        plan.channel, state.account,
        {snapshot.gbkPath, plan.Numbers(range), plan.time, plan.sendType, plan.ext});
    MMSSendSnapshot::Remove(snapshot);
    return result;
}

}  // namespace

MmsSendWorkflow::MmsSendWorkflow(SendHost& host) : m_host(host) {}

std::size_t MmsSendWorkflow::BatchSize(int channel) {
    switch (channel) {
        case 0:
        case 1:
        case 2:
            return 5000;
        case 4:
        case 6:
            return 3000;
        case 5:
            return 100;
        default:
            return 0;
    }
}

MmsSendWorkflow::BalanceCheck MmsSendWorkflow::CheckMMSBalance(std::int64_t count, int sendChannel,
                                                               std::int64_t gatewayBalance,
                                                               std::int64_t pointCardBalance) {
    BalanceCheck check;
    check.sendChannel = sendChannel;
    // The messages show the balance's low 32 bits, as the platform's figure always fitted.
    auto refuse = [&](const char* format, std::int64_t balance) {
        char text[200];
        std::snprintf(text, sizeof text, format,
                      static_cast<long>(static_cast<std::int32_t>(balance)),
                      static_cast<int>(count));
        check.refusal = text;
        return check;
    };
    if (sendChannel == 0 && count > gatewayBalance)
        return refuse("您网关账户余额不足!您的网关余额为%ld条，您此次发送量为%d条", gatewayBalance);
    if (sendChannel == 1 && count > pointCardBalance)
        return refuse("您点卡帐户余额不足!您的点卡余额为%ld条，您此次发送量为%d条",
                      pointCardBalance);
    if (sendChannel != 0 && sendChannel != 1) {
        if (count <= gatewayBalance) {
            check.sendChannel = 0;
        } else if (count <= pointCardBalance) {
            check.sendChannel = 1;
        } else {
            check.refusal = "您的帐户余额不足！";
            return check;
        }
    }
    check.allowed = true;
    return check;
}

std::optional<SendPlan> MmsSendWorkflow::PlanList(const MMSDocument& document,
                                                  std::vector<SendEntry> entries,
                                                  const std::string& time14, int sendChannel) {
    SendPlan plan = BasePlan(m_host, SendPlan::Type::Mms, time14, sendChannel);
    plan.text = document.subject;
    plan.mmsSizeTenthsKb = MMSSendSnapshot::TotalSize(document);
    plan.entries = std::move(entries);
    return Planned(std::move(plan), document);
}

std::optional<SendPlan> MmsSendWorkflow::PlanRows(const MMSDocument& document, int frame,
                                                  std::vector<SendEntry> rows,
                                                  const std::string& time14, int sendChannel) {
    SendPlan plan = BasePlan(m_host, SendPlan::Type::PersonalMms, time14, sendChannel);
    plan.batchSize = 1;
    for (SendEntry& row : rows)
        if (row.name.empty()) row.name = m_host.LookupContactName(row.number);
    // The copy holds the first text a row brings, so that the frame keeps its place in it
    // even where the document's own frame is empty.
    std::string firstText;
    for (const SendEntry& row : rows)
        if (!row.text.empty()) {
            firstText = row.text;
            break;
        }
    const MMSDocument copy = MMSSendSnapshot::WithFrameText(document, frame, firstText);
    plan.frame = FrameInCopy(copy, frame);
    plan.text = document.subject;
    plan.mmsSizeTenthsKb = MMSSendSnapshot::TotalSize(copy);
    plan.entries = std::move(rows);
    return Planned(std::move(plan), copy);
}

std::optional<SendPlan> MmsSendWorkflow::Planned(SendPlan plan, const MMSDocument& document) {
    if (Refused(plan)) return std::nullopt;
    const fs::path folder = SendJournal::Folder(m_host.ProgramFolder());
    std::error_code error;
    fs::create_directories(folder, error);
    const auto name = MMSDocumentFolder(folder).FirstFreeName(kPlanPrefix, kPlanLimit);
    MMSDocument copy = document;
    MMSDocumentWriter::Result written;
    written.kind = MMSDocumentWriter::Result::Kind::FolderFailed;
    if (name) written = MMSDocumentWriter().Write(copy, folder, *name, {});
    if (!written.ok()) {
        // A part that cannot be copied now would be missing from every submission.
        if (name) files::DeleteTree(folder / files::FsPath(*name));
        m_host.GetUi().MessageBox(kLoadFailed, MsgButtons::Ok, MsgIcon::None);
        return std::nullopt;
    }
    plan.document = files::GbkName(written.documentFile);
    return plan;
}

bool MmsSendWorkflow::Refused(const SendPlan& plan) const {
    if (!plan.IsMms() || !ChannelCalls::SendsMms(plan.channel) || plan.entries.empty()) return true;
    // A number at a time goes only through the two SOAP platforms.
    return plan.type == SendPlan::Type::PersonalMms && plan.channel != 0 && plan.channel != 1;
}

std::optional<SendRoute> MmsSendWorkflow::BackupRoute(const SendPlan& plan) const {
    const std::string name = m_host.BackupAccountName(AccountKind::Mms);
    if (name.empty() || name == plan.account) return std::nullopt;
    SendPlan backup = plan;
    backup.account = name;
    backup.channel = ParseChannelAccount(name, AccountKind::Mms).channel;
    backup.ext = m_host.BackupExtension(AccountKind::Mms);
    // A scheduled send never goes out at once through a channel that cannot schedule.
    if (Refused(backup) || (!plan.time.empty() && !ChannelCalls::SchedulesMms(backup.channel)))
        return std::nullopt;
    const auto account = m_host.Account(name, AccountKind::Mms);
    if (!account) return std::nullopt;
    const std::size_t size =
        plan.type == SendPlan::Type::PersonalMms ? 1 : BatchSize(backup.channel);
    return SendRoute{name, backup.channel, backup.ext, size,
                     m_host.Calls().Rate(backup.channel, true), SubmitFor(backup, *account)};
}

BatchSend::Submit MmsSendWorkflow::SubmitFor(const SendPlan& plan,
                                             const AdapterAccount& account) const {
    auto state = std::make_shared<BatchState>();
    state->calls = &m_host.Calls();
    state->programFolder = m_host.ProgramFolder();
    state->plan = plan;
    state->account = account;
    return [state](const BatchRange& range) { return SubmitBatch(*state, range); };
}

SendOutcome MmsSendWorkflow::Send(const SendPlan& plan) { return Walk(plan, std::nullopt); }

SendOutcome MmsSendWorkflow::Resume(const fs::path& journal) {
    const auto state = SendJournal::Read(journal);
    if (!state) return {};
    return Walk(state->plan, journal);
}

SendOutcome MmsSendWorkflow::Walk(const SendPlan& plan, const std::optional<fs::path>& journal) {
    SendOutcome outcome;
    const auto account =
        Refused(plan) ? std::nullopt : m_host.Account(plan.account, AccountKind::Mms);
    if (account) {
        SendRunner runner(m_host);
        if (m_pacing) runner.SetPacing(*m_pacing);
        if (auto backup = BackupRoute(plan)) runner.SetBackup(std::move(*backup));
        const BatchSend::Submit submit = SubmitFor(plan, *account);
        outcome = journal ? runner.Resume(*journal, submit) : runner.Run(plan, submit);
    }
    if (!outcome.started) {
        if (!outcome.error.empty())
            m_host.GetUi().MessageBox(outcome.error, MsgButtons::Ok, MsgIcon::None);
        // Without a journal of its own, nothing will ever come back for the copy.
        if (!journal) ReleasePlan(plan);
        return outcome;
    }
    if (outcome.Complete())
        ReleasePlan(plan);
    else
        ShowFailure(plan, outcome.summary);
    return outcome;
}

void MmsSendWorkflow::ShowFailure(const SendPlan& plan, const BatchSend::Summary& summary) const {
    // A stop asked by the user or a journal that could not be written: the caller says so.
    if (!summary.failure) return;
    const CallResult& failure = *summary.failure;
    Ui& ui = m_host.GetUi();
    auto show = [&](const std::string& text) {
        if (!text.empty()) ui.MessageBox(text, MsgButtons::Ok, MsgIcon::None);
    };
    // The channel of the failed call: the backup's after a failover.
    const int channel = summary.failedChannel >= 0 ? summary.failedChannel : plan.channel;
    if (channel == 5) {
        if (summary.submitted > 0) show(MmsCodeMessages::PartlyDelivered(summary.submitted));
        show(failure.error);
        return;
    }
    if (summary.submitted > 0) {
        show(MmsCodeMessages::PartlySubmitted(summary.submitted, failure.code));
        return;
    }
    show(plan.type == SendPlan::Type::PersonalMms
             ? MmsCodeMessages::RowFailure(channel, failure)
             : MmsCodeMessages::ListFailure(channel, failure));
}

void MmsSendWorkflow::ReleasePlan(const SendPlan& plan) const {
    if (plan.document.empty()) return;
    // Only a copy this workflow made: a plan read back from a journal names its own path.
    const fs::path folder = files::FsPath(plan.document).parent_path().lexically_normal();
    const fs::path plans = SendJournal::Folder(m_host.ProgramFolder()).lexically_normal();
    if (folder.parent_path() != plans || folder.filename().string().rfind(kPlanPrefix, 0) != 0)
        return;
    files::DeleteTree(folder);
}

}  // namespace mervane
