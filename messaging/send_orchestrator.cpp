/*
 * Drives the send buttons of the MMS and SMS pages. SendFile first offers to resume an unfinished
 * journal of that kind, then runs the page's checks and, when two channels are possible, lets the
 * user choose one. SubmitCurrentPage then hands the recipients and text to the SMS or MMS
 * workflow. Every send runs inside Sending, which holds the busy window and then reports the
 * failover, stopped and unknown counts. m_nChannelCount from the checks and m_nSendChannel from
 * the menu or balance check carry the choice between these steps.
 */
#include "messaging/send_orchestrator.h"

#include <cstdio>

#include "common/gbk.h"
#include "messaging/account_balances.h"
#include "messaging/mms_send_workflow.h"
#include "messaging/recipients_page.h"
#include "messaging/send_guards.h"
#include "messaging/send_host.h"
#include "messaging/send_journal.h"
#include "messaging/sms_compose_page.h"
#include "messaging/sms_send_workflow.h"
#include "mms/mms_page.h"
#include "mms/mms_send_snapshot.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// ChooseChannel subtracts kMenuGateway, so automatic gives -1, gateway 0 and point card 1 as
// m_nSendChannel.
constexpr int kMenuAutomatic = 5114;
constexpr int kMenuGateway = 5115;
constexpr int kMenuPointCard = 5116;
// Byte length of compiled personal text above which the user is asked before it is sent.
constexpr std::size_t kLongPersonalText = 1000;

std::string Format(const char* pattern, long long value) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string Format(const char* pattern, long long first, long long second) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

// The question before continuing an unfinished send names the send: its kind, when it began,
// the start of its text and how many numbers it has left.
std::string ResumeQuestion(const SendJournal::State& state) {
    const std::string& s = state.stamp;
    // A stamp of 12 or more digits is shown as "YYYY-MM-DD hh:mm", with the seconds dropped; a
    // shorter stamp is shown as it is.
    const std::string when = s.size() >= 12 ? s.substr(0, 4) + "-" + s.substr(4, 2) + "-" +
                                                  s.substr(6, 2) + " " + s.substr(8, 2) + ":" +
                                                  s.substr(10, 2)
                                            : s;
    std::string text = gbk::Cut(state.plan.text, 20);
    // The ellipsis is added only when gbk::Cut shortened the text. Line breaks become spaces so
    // the excerpt stays on one line.
    if (text.size() < state.plan.text.size()) text += "...";
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    // The count is Pending(), so refused and unreached batches are included and unknown ones are
    // not.
    return std::string("上次的") + (state.plan.IsMms() ? "彩信" : "短信") + "发送（" + when + "，“" +
           text + "”）还有" + std::to_string(state.Pending()) + "个号码未发送。\r\n" +
           "继续发送未发送的号码?";
}

}  // namespace

SendOrchestrator::SendOrchestrator(CTarvexDlg& dlg, SendHost& host, AccountBalances& balances,
                                   SendGuards& guards, Pages pages)
    : m_dlg(dlg), m_host(host), m_balances(balances), m_guards(guards), m_pages(pages) {}

bool SendOrchestrator::Ask(const std::string& question) {
    return m_dlg.GetUi().MessageBox(question, MsgButtons::YesNo, MsgIcon::Question) == kIdYes;
}

void SendOrchestrator::Message(const std::string& text) {
    m_dlg.GetUi().MessageBox(text, MsgButtons::Ok, MsgIcon::None);
}

template <typename Work>
bool SendOrchestrator::Sending(Work work) {
    // The busy scope covers only the work, so the messages below appear after it closes. The
    // return value is the outcome's Complete().
    const SendOutcome outcome = [&] {
        const CTarvexDlg::BusyScope busy(m_dlg);
        SendOutcome done = work();
        m_dlg.GetUi().HideBusy();
        return done;
    }();
    const BatchSend::Summary& s = outcome.summary;
    if (s.failover > 0)
        Message(Format("其中%d个号码经备用账户发送。", static_cast<long long>(s.failover)));
    if (s.stopped)
        Message(Format("已停止发送：已提交%d个号码，其余%d个号码未发送，再次按发送可继续。",
                       static_cast<long long>(s.submitted), static_cast<long long>(s.pending)));
    if (s.unknown > 0)
        Message(Format("有%d个号码的提交结果未知（平台可能已收到），为免重复不会再次发送，"
                       "请在发送列表记录中核对。",
                       static_cast<long long>(s.unknown)));
    return outcome.Complete();
}

void SendOrchestrator::SendFile() {
    // Does nothing on other pages. When a resume is taken, no new send starts.
    const int page = m_dlg.CurrentPage();
    if (page != kPageMms && page != kPageSms) return;
    if (OfferResume(page == kPageMms)) return;
    if (page == kPageMms ? MmsChecks() : SmsChecks()) ChooseSendChannel();
}

// True when the guard is unset or when the user confirms the repeat.
bool SendOrchestrator::Guard(bool& guard) {
    return !guard || Ask("信息已经提交，您确定要重复发送该信息吗?");
}

bool SendOrchestrator::MmsChecks() {
    if (!Guard(m_guards.mms)) return false;
    if (!m_pages.recipients || m_pages.recipients->MmsList().Count() == 0) {
        Message("请输入收信者电话号码!");
        return false;
    }
    if (!m_pages.mms || MMSSendSnapshot::TotalSize(m_pages.mms->Document()) == 0) {
        Message("请建立彩信文件!");
        return false;
    }
    m_nChannelCount = 1;
    // Two channels only when the MMS account parses to channel 0; only then can ChooseSendChannel
    // show its menu.
    if (ParseChannelAccount(m_host.AccountName(AccountKind::Mms), AccountKind::Mms).channel == 0)
        m_nChannelCount = 2;
    return true;
}

bool SendOrchestrator::SmsChecks() {
    if (!m_pages.sms || !m_pages.recipients) return false;
    const ControlSet& controls = m_dlg.Controls();
    const bool noRecipients = m_pages.recipients->SmsList().Count() == 0;
    // Types 0, 1 and 3 are handled and any other type refuses. For type 1 with a phone column, the
    // recipients come from the compiled list rows, so the recipient list is not checked.
    switch (m_dlg.SmsType()) {
        case 0:
            if (!Guard(m_guards.sms)) return false;
            if (noRecipients) return Message("请输入收信者电话号码!"), false;
            if (controls.Text(ctl::kSmsTextEditor).empty())
                return Message("请输入短信内容!"), false;
            m_nChannelCount = 1;
            return true;
        case 1: {
            if (!Guard(m_guards.personalSms)) return false;
            const bool textMode = m_pages.sms->PhoneColumn() == 0;
            if (textMode && noRecipients) return Message("请输入收信者电话号码!"), false;
            const bool empty = textMode ? controls.Text(ctl::kCompiledText).empty()
                                        : controls.Get(ctl::kCompiledList).list.rows.empty();
            if (empty) return Message("短信内容空，请先编译短信!"), false;
            m_nChannelCount = 1;
            return true;
        }
        case 3:
            if (!Guard(m_guards.personalMms)) return false;
            if (m_pages.sms->PhoneColumn() == 0) return Message("请设置正确的手机列号!"), false;
            if (controls.Get(ctl::kCompiledList).list.rows.empty())
                return Message("短信内容空，请先编译短信!"), false;
            // The MMS account's channels are offered here too: a personalised MMS goes through
            // that account.
            m_nChannelCount =
                ParseChannelAccount(m_host.AccountName(AccountKind::Mms), AccountKind::Mms)
                            .channel == 0
                    ? 2
                    : 1;
            return true;
        default:
            return false;
    }
}

void SendOrchestrator::ChooseSendChannel() {
    // The menu is skipped, and -1 is used, when there is one channel or when either balance is
    // zero.
    if (m_nChannelCount <= 1 || m_balances.GatewayBalance() == 0 ||
        m_balances.PointCardBalance() == 0) {
        m_nSendChannel = -1;
        SubmitCurrentPage();
        return;
    }
    const std::vector<MenuItem> items = {{kMenuAutomatic, "请选择发送通道", false, false},
                                         {0, "", true},
                                         {kMenuAutomatic, "自动选择"},
                                         {kMenuGateway, "网关通道"},
                                         {kMenuPointCard, "点卡通道"}};
    const int chosen = m_dlg.GetUi().PopupMenu(items);
    // A dismissed menu returns 0 and nothing is sent.
    if (chosen != 0) ChooseChannel(chosen);
}

void SendOrchestrator::ChooseChannel(int command) {
    m_nSendChannel = command - kMenuGateway;
    SubmitCurrentPage();
}

void SendOrchestrator::SubmitCurrentPage() {
    if (m_dlg.CurrentPage() == kPageMms) {
        const bool sent = SendMmsPage();
        Message(sent ? "彩信已提交成功！" : "彩信提交失败！");
        m_dlg.SetMMSStatus(sent ? "彩信已提交" : "彩信提交失败");
        return;
    }
    const bool sent = SendSmsPage();
    // The SMS balance is queried again whether or not the send succeeded.
    m_balances.QuerySMSBalance(false);
    Message(sent ? "短信已提交成功！" : "短信提交失败！");
    m_dlg.SetSMSStatus(sent ? "短信已提交" : "短信提交失败");
}

// Assumes m_pages.recipients is set, which the checks before a submit require. Entries get no text
// of their own; the plan supplies it.
std::vector<SendEntry> SendOrchestrator::Recipients(bool mms) const {
    std::vector<SendEntry> entries;
    const SendList& list =
        mms ? m_pages.recipients->MmsList().List() : m_pages.recipients->SmsList().List();
    entries.reserve(list.Count());
    for (const SelectedMan& man : list.Entries()) entries.push_back({man.number, man.name, ""});
    return entries;
}

std::string SendOrchestrator::SmsTime() const {
    // Empty unless the SMS page is scheduled.
    return m_pages.sms && m_pages.sms->Scheduled()
               ? m_dlg.Controls().Text(ctl::kSmsSchedulePicker)
               : std::string();
}

std::string SendOrchestrator::MmsTime() const {
    const ControlSet& controls = m_dlg.Controls();
    // A time is used only when the send-later box exists, is checked and is enabled.
    return controls.Has(ctl::kMmsSendLater) && controls.Check(ctl::kMmsSendLater) &&
                   controls.Get(ctl::kMmsSendLater).enabled
               ? controls.Text(ctl::kMmsSchedulePicker)
               : std::string();
}

bool SendOrchestrator::SendMmsPage() {
    const std::size_t count = m_pages.recipients->MmsList().Count();
    // The balance is queried fresh before the check. The check may replace m_nSendChannel, and its
    // result is kept.
    if (!m_balances.QueryMMSBalance(false)) {
        Message("查询余额失败，请稍候再试。");
        return false;
    }
    const MmsSendWorkflow::BalanceCheck check = MmsSendWorkflow::CheckMMSBalance(
        static_cast<std::int64_t>(count), m_nSendChannel, m_balances.GatewayBalance(),
        m_balances.PointCardBalance());
    if (!check.allowed) {
        Message(check.refusal);
        return false;
    }
    m_nSendChannel = check.sendChannel;
    if (!Ask(Format("您确定要发送%d条彩信吗？", static_cast<long long>(count)))) return false;
    MmsSendWorkflow workflow(m_host);
    const auto plan = workflow.PlanList(m_pages.mms->Document(), Recipients(true), MmsTime(),
                                        m_nSendChannel);
    if (!plan) return false;
    const bool sent = Sending([&] { return workflow.Send(*plan); });
    // The guard is set only when every batch completed.
    if (sent) m_guards.mms = true;
    return sent;
}

bool SendOrchestrator::SendSmsPage() {
    const ControlSet& controls = m_dlg.Controls();
    switch (m_dlg.SmsType()) {
        case 0: {
            const std::string& text = controls.Text(ctl::kSmsTextEditor);
            // A forbidden word is selected in the editor and scrolled into view, and nothing is
            // sent.
            if (const auto hit = m_dlg.Forbidden().Find(text)) {
                Message("您编辑的短信有敏感文字，敬请删除，谢谢。");
                ControlState& editor = m_dlg.Controls().Edit(ctl::kSmsTextEditor);
                editor.selStart = static_cast<int>(hit->position);
                editor.selEnd = static_cast<int>(hit->position + hit->length);
                m_dlg.GetUi().FocusControl(ctl::kSmsTextEditor);
                m_dlg.GetUi().ScrollControl(ctl::kSmsTextEditor, 0);
                return false;
            }
            const bool sent = SendRegular(text, SendPlan::Type::Sms);
            if (sent) m_guards.sms = true;
            return sent;
        }
        case 1: {
            bool sent = false;
            if (m_pages.sms->PhoneColumn() == 0) {
                const std::string& text = controls.Text(ctl::kCompiledText);
                if (text.size() > kLongPersonalText &&
                    !Ask("短信内容过长，建议用彩信方式发送，是否继续发送?"))
                    return false;
                sent = SendRegular(text, SendPlan::Type::PersonalSms);
            } else {
                // Every compiled row is sent, as the indexes 0 to n-1.
                std::vector<int> rows(controls.Get(ctl::kCompiledList).list.rows.size());
                for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
                sent = SendPersonalRows(rows);
            }
            if (sent) m_guards.personalSms = true;
            return sent;
        }
        case 3: {
            std::vector<int> rows(controls.Get(ctl::kCompiledList).list.rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
            const bool sent = SendPersonalMms(rows);
            if (sent) m_guards.personalMms = true;
            return sent;
        }
        default:
            return false;
    }
}

// The type is set after PlanText, so compiled personal text goes out through the same path as a
// regular SMS.
bool SendOrchestrator::SendRegular(const std::string& text, SendPlan::Type type) {
    const std::size_t count = m_pages.recipients->SmsList().Count();
    if (!Ask(Format("您确定要给%d个客户发送短信吗？", static_cast<long long>(count)))) return false;
    SmsSendWorkflow workflow(m_host);
    SendPlan plan = workflow.PlanText(Recipients(false), text, SmsTime());
    plan.type = type;
    return Sending([&] { return workflow.Send(plan); });
}

// Column 1 is the number, cut to 255 bytes, and column 2 is the text; the name is empty.
// Out-of-range rows are skipped, and rows with too few cells give empty fields.
std::vector<SendEntry> SendOrchestrator::CompiledRows(const std::vector<int>& rows) const {
    const ListModel& list = m_dlg.Controls().Get(ctl::kCompiledList).list;
    std::vector<SendEntry> entries;
    for (int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= list.rows.size()) continue;
        const auto& cells = list.rows[static_cast<std::size_t>(row)].cells;
        std::string number = cells.size() > 1 ? cells[1].substr(0, 255) : std::string();
        std::string text = cells.size() > 2 ? cells[2] : std::string();
        entries.push_back({std::move(number), "", std::move(text)});
    }
    return entries;
}

bool SendOrchestrator::SendPersonalRows(const std::vector<int>& rows) {
    if (!Ask(Format("您确定要给%d个客户发送短信吗？", static_cast<long long>(rows.size()))))
        return false;
    SmsSendWorkflow workflow(m_host);
    const SendPlan plan = workflow.PlanRows(CompiledRows(rows), SmsTime());
    return Sending([&] { return workflow.Send(plan); });
}

// The balances are taken as they stand, without a new query. PersonalFrame() less one is passed as
// the frame.
bool SendOrchestrator::SendPersonalMms(const std::vector<int>& rows) {
    const MmsSendWorkflow::BalanceCheck check = MmsSendWorkflow::CheckMMSBalance(
        static_cast<std::int64_t>(rows.size()), m_nSendChannel, m_balances.GatewayBalance(),
        m_balances.PointCardBalance());
    if (!check.allowed) {
        Message(check.refusal);
        return false;
    }
    m_nSendChannel = check.sendChannel;
    if (!Ask(Format("您确定要给%d个客户发送彩信吗？", static_cast<long long>(rows.size()))))
        return false;
    MmsSendWorkflow workflow(m_host);
    const auto plan = workflow.PlanRows(m_pages.mms->Document(), m_pages.sms->PersonalFrame() - 1,
                                        CompiledRows(rows), SmsTime(), m_nSendChannel);
    if (!plan) return false;
    return Sending([&] { return workflow.Send(*plan); });
}

// Sends only the selected rows, does not touch the guards, and always sets the SMS page's status.
void SendOrchestrator::SendSelectedRows() {
    if (!m_pages.sms) return;
    const std::vector<int> rows = m_dlg.Controls().Get(ctl::kCompiledList).list.SelectedRows();
    if (rows.empty()) return;
    const bool sent =
        m_dlg.SmsType() == 3 ? SendPersonalMms(rows) : SendPersonalRows(rows);
    m_dlg.SetSMSStatus(sent ? "短信已提交" : "短信提交失败");
}

// Walks unfinished journals oldest first, skipping unreadable ones, those of the other kind,
// running ones and those with nothing pending. A "no" marks the journal abandoned (for MMS it also
// releases the plan) and moves on to the next. A "yes" resumes only that journal and returns true,
// so no new send starts. If Open fails, the journal stays unfinished and is offered again next
// time.
bool SendOrchestrator::OfferResume(bool mms) {
    for (const auto& file : SendJournal::Unfinished(m_host.ProgramFolder())) {
        auto state = SendJournal::Read(file);
        if (!state || state->plan.IsMms() != mms || SendJournal::Running(file)) continue;
        // Journals where only unknown batches remain are never offered.
        if (state->Pending() == 0) continue;
        if (!Ask(ResumeQuestion(*state))) {
            std::string error;
            if (auto journal = SendJournal::Open(file, error))
                journal->Finish(SendJournal::End::Abandoned);
            if (mms) MmsSendWorkflow(m_host).ReleasePlan(state->plan);
            continue;
        }
        const SendOutcome outcome = Resume(file);
        const bool sent = outcome.Complete();
        if (mms) {
            Message(sent ? "彩信已提交成功！" : "彩信提交失败！");
            m_dlg.SetMMSStatus(sent ? "彩信已提交" : "彩信提交失败");
        } else {
            Message(sent ? "短信已提交成功！" : "短信提交失败！");
            m_dlg.SetSMSStatus(sent ? "短信已提交" : "短信提交失败");
        }
        return true;
    }
    return false;
}

// The plan's account must still be one of the user's accounts. MMS resumes through its workflow.
// SMS resumes through a SendRunner given the workflow's submit function and, when one exists, its
// backup route. An unreadable journal or a lost account returns a default outcome.
SendOutcome SendOrchestrator::Resume(const std::filesystem::path& journal) {
    const auto state = SendJournal::Read(journal);
    SendOutcome outcome;
    if (!state) return outcome;
    const AccountKind kind = state->plan.IsMms() ? AccountKind::Mms : AccountKind::Sms;
    const auto account = m_host.Account(state->plan.account, kind);
    if (!account) {
        Message("发送记录中的账户已不是当前用户的账户，无法继续发送。");
        return outcome;
    }
    Sending([&] {
        if (state->plan.IsMms()) {
            outcome = MmsSendWorkflow(m_host).Resume(journal);
        } else {
            SmsSendWorkflow workflow(m_host);
            SendRunner runner(m_host);
            if (auto backup = workflow.BackupRoute(state->plan)) runner.SetBackup(std::move(*backup));
            outcome = runner.Resume(journal, workflow.SubmitFor(state->plan, *account));
        }
        return outcome;
    });
    return outcome;
}

// Reads and opens each unfinished journal; Open fails for running ones, so they are skipped. It
// writes any records the journal lacks, then marks the send done when nothing is pending. Journals
// with pending numbers stay open for OfferResume.
void SendOrchestrator::RecoverUnfinished() {
    for (const auto& file : SendJournal::Unfinished(m_host.ProgramFolder())) {
        auto state = SendJournal::Read(file);
        std::string error;
        auto journal = state ? SendJournal::Open(file, error) : nullptr;
        if (!journal) continue;
        const RecordWriter records(m_host.ProgramFolder());
        BatchSend::CompleteRecords(*journal, *state, records);
        if (state->Pending() == 0) journal->Finish(SendJournal::End::Done);
    }
}

}  // namespace mervane
