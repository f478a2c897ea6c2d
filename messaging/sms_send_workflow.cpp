/*
 * Plans and sends SMS batches through the user's SMS account. Plan fills in the account, channel,
 * extension and time from the host; PlanText and PlanRows then add the entries and the batch size.
 * Send refuses a bad plan or an unknown account before any call. It then builds the provider call
 * with SubmitFor, adds a backup route when BackupRoute finds one, and hands both to SendRunner.
 * ShowOutcome shows the boxes after the run.
 */
#include "messaging/sms_send_workflow.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "channels/channel_calls.h"
#include "channels/esapi_proxy.h"
#include "common/ui.h"
#include "messaging/send_host.h"
#include "messaging/sms_failure_messages.h"
#include "messaging/sms_text.h"
#include "shell/channel_account.h"

namespace mervane {

namespace {

// The SDK's "some numbers were wrong and dropped, the others were sent": the batch went out.
constexpr int kSdkOthersSent = 109;

// Send compares a refusal with the first two of these texts to choose whether to show a box, so
// each refusal text must stay distinct.
constexpr const char* kNoSmsChannel = "该账户的通道不能发送短信！";
constexpr const char* kNoSchedule = "该账户的通道不支持定时发送短信！";
constexpr const char* kNoAccount = "短信账户不存在，请检查账户设置！";
constexpr const char* kNoRecipients = "请输入收信者电话号码!";

// A personalised row goes out with its own text (the text its record keeps).
const std::string& TextOf(const SendPlan& plan, const BatchRange& range) {
    // Only a one-recipient range of a personalised plan, with an index inside entries and a
    // non-empty own text, uses the row's text; every other range sends plan.text.
    if (plan.type == SendPlan::Type::PersonalSms && range.Count() == 1 &&
        range.first < plan.entries.size() && !plan.entries[range.first].text.empty())
        return plan.entries[range.first].text;
    return plan.text;
}

// The count is cast to int to match %d; the 160-byte buffer cuts anything longer.
std::string PartlySubmitted(std::size_t recipients) {
    char text[160];
    std::snprintf(text, sizeof text, "已经成功提交%d条短信(详情请查看发送列表记录)，其余提交失败。",
                  static_cast<int>(recipients));
    return text;
}

}  // namespace

SmsSendWorkflow::SmsSendWorkflow(SendHost& host) : m_host(host) {}

// For channel 13, a 140-character text is (140+65)/66 = 3 segments, so a batch holds 1000/3 = 333
// recipients. Channel 8 takes at least 1, so an empty list never yields a zero batch.
std::size_t SmsSendWorkflow::BatchSize(int channel, const std::string& text,
                                       std::size_t recipients) {
    switch (channel) {
        case 3:
        case 12:
        case 14:
            return 100;
        case 4:
            return 1000;
        case 5:
            return 50;
        case 8:
            return std::max<std::size_t>(recipients, 1);
        case 9:
            return 2000;
        case 13: {
            // The provider counts every segment of a long text as one message.
            const std::size_t segments = sms_text::CountSMSSegments66(text);
            return segments > 1 ? 1000 / segments : 1000;
        }
        default:
            return 200;
    }
}

SendPlan SmsSendWorkflow::Plan(SendPlan::Type type, const std::string& time14) const {
    SendPlan plan;
    plan.type = type;
    plan.account = m_host.AccountName(AccountKind::Sms);
    plan.channel = ParseChannelAccount(plan.account, AccountKind::Sms).channel;
    plan.ext = m_host.Extension(AccountKind::Sms);
    // A channel that cannot schedule keeps an empty time, so Refusal never rejects it and the
    // batch goes out at once.
    if (ChannelCalls::SchedulesSms(plan.channel)) plan.time = time14;
    plan.recordTime = plan.time;
    // The SDK hands back no message id.
    plan.recordsMsgid = plan.channel != 0;
    return plan;
}

SendPlan SmsSendWorkflow::PlanText(std::vector<SendEntry> entries, const std::string& text,
                                   const std::string& time14) const {
    SendPlan plan = Plan(SendPlan::Type::Sms, time14);
    plan.text = text;
    // The size is read from entries before they are moved into the plan; reading it afterwards
    // would see the moved-from vector.
    plan.batchSize = BatchSize(plan.channel, text, entries.size());
    plan.entries = std::move(entries);
    return plan;
}

SendPlan SmsSendWorkflow::PlanRows(std::vector<SendEntry> rows, const std::string& time14) const {
    SendPlan plan = Plan(SendPlan::Type::PersonalSms, time14);
    for (SendEntry& row : rows)
        if (row.name.empty()) row.name = m_host.LookupContactName(row.number);
    // One row per call is what lets TextOf send each row's own text.
    plan.batchSize = 1;
    plan.entries = std::move(rows);
    return plan;
}

BatchSend::Submit SmsSendWorkflow::SubmitFor(const SendPlan& plan,
                                             const AdapterAccount& account) const {
    // The plan and account are copied into the call, so TextOf's reference points into that copy.
    // The host is held by reference and must outlive the returned call.
    return [&host = m_host, plan, account](const BatchRange& range) {
        const SmsCall call{plan.Numbers(range), TextOf(plan, range), plan.time, plan.ext};
        CallResult result = host.Calls().SubmitSms(plan.channel, account, call);
        if (plan.channel == 0 && result.code == kSdkOthersSent)
            result.outcome = CallOutcome::Accepted;
        return result;
    };
}

// There is no route when no backup is named, when it equals the main account, when Refusal rejects
// the plan on the backup's channel, or when the account is missing. The plan's time is carried
// over, so a scheduled plan needs a backup that schedules.
std::optional<SendRoute> SmsSendWorkflow::BackupRoute(const SendPlan& plan) const {
    const std::string name = m_host.BackupAccountName(AccountKind::Sms);
    if (name.empty() || name == plan.account) return std::nullopt;
    SendPlan backup = plan;
    backup.account = name;
    backup.channel = ParseChannelAccount(name, AccountKind::Sms).channel;
    backup.ext = m_host.BackupExtension(AccountKind::Sms);
    if (!Refusal(backup).empty()) return std::nullopt;
    const auto account = m_host.Account(name, AccountKind::Sms);
    if (!account) return std::nullopt;
    const bool rows = plan.type == SendPlan::Type::PersonalSms && plan.batchSize == 1;
    // Row plans keep one row per call; a regular plan is cut again for the backup's channel, e.g.
    // 50 per call on channel 5 becomes 1000 on channel 4.
    const std::size_t size = rows ? 1 : BatchSize(backup.channel, plan.text, plan.entries.size());
    return SendRoute{name, backup.channel, backup.ext, size,
                     m_host.Calls().Rate(backup.channel, false), SubmitFor(backup, *account)};
}

std::string SmsSendWorkflow::Refusal(const SendPlan& plan) const {
    // The checks run in this order, so a channel without SMS is reported even when the list is
    // also empty.
    if (!ChannelCalls::SendsSms(plan.channel)) return kNoSmsChannel;
    if (plan.entries.empty()) return kNoRecipients;
    if (!plan.time.empty() && !ChannelCalls::SchedulesSms(plan.channel)) return kNoSchedule;
    return {};
}

SendOutcome SmsSendWorkflow::Send(const SendPlan& plan) {
    SendOutcome outcome;
    outcome.error = Refusal(plan);
    std::optional<AdapterAccount> account;
    // The account is looked up only for a plan that passed Refusal.
    if (outcome.error.empty()) account = m_host.Account(plan.account, AccountKind::Sms);
    if (outcome.error.empty() && !account) outcome.error = kNoAccount;
    if (!outcome.error.empty()) {
        // Nothing to send, or a channel without SMS: the page's closing box says it failed.
        if (outcome.error != kNoSmsChannel && outcome.error != kNoRecipients)
            m_host.GetUi().MessageBox(outcome.error, MsgButtons::Ok, MsgIcon::None);
        return outcome;
    }
    const BatchSend::Submit submit = SubmitFor(plan, *account);
    int warningCode = 0;
    SendRunner runner(m_host);
    if (auto backup = BackupRoute(plan)) runner.SetBackup(std::move(*backup));
    // Only the main route's calls pass through this wrapper; the backup's submit comes from
    // BackupRoute. warningCode keeps the last accepted code that differs from the channel's
    // success code and is read after Run returns.
    outcome = runner.Run(plan, [&](const BatchRange& range) {
        CallResult result = submit(range);
        if (result.Accepted() && result.code != ChannelCalls::SmsSuccessCode(plan.channel))
            warningCode = result.code;
        return result;
    });
    ShowOutcome(plan, outcome, warningCode);
    return outcome;
}

void SmsSendWorkflow::ShowOutcome(const SendPlan& plan, const SendOutcome& outcome,
                                  int warningCode) {
    Ui& ui = m_host.GetUi();
    auto show = [&](const std::string& text) {
        if (!text.empty()) ui.MessageBox(text, MsgButtons::Ok, MsgIcon::None);
    };
    // A run that never started has only its error to show, which may be empty.
    if (!outcome.started) {
        show(outcome.error);
        return;
    }
    // The warning box comes before any failure box.
    if (warningCode != 0) show(ESAPI_Proxy::ErrorText(warningCode));
    // A stop asked by the user or a journal that could not be written: the caller says so.
    const BatchSend::Summary& summary = outcome.summary;
    if (!summary.failure) return;
    // The channel of the failed call: the backup's after a failover.
    const int channel = summary.failedChannel >= 0 ? summary.failedChannel : plan.channel;
    show(SmsFailureMessage(channel, *summary.failure));
    // After a failure, the recipients submitted earlier in this run get their own box.
    if (summary.submittedNow > 0) show(PartlySubmitted(summary.submittedNow));
}

}  // namespace mervane
