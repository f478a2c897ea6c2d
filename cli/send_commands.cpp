/*
 * Implements the send commands: plain and personalised SMS and MMS, the state of a send journal,
 * and resuming one. Each send runs a fixed chain: the Check functions validate the options, then
 * the text or document is built and the account context opened. Next, --at is refused on channels
 * that cannot schedule, the recipients are gathered and the content or balance is checked. The
 * command asks for confirmation unless --yes is given, then plans through the SMS or MMS workflow
 * and sends. The context's message count is taken before sending, so Finish prints only later
 * messages; Status and Resume read the journal a send leaves.
 */
#include "cli/send_commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "addressbook/address_book.h"
#include "channels/channel_calls.h"
#include "channels/channel_balance.h"
#include "cli/account_context.h"
#include "cli/console_send_host.h"
#include "cli/mms_commands.h"
#include "cli/sms_commands.h"
#include "common/gbk.h"
#include "messaging/adapter_account_of.h"
#include "messaging/blacklist_keys.h"
#include "messaging/mms_send_workflow.h"
#include "messaging/number_file_import.h"
#include "messaging/send_host.h"
#include "messaging/send_journal.h"
#include "messaging/send_list.h"
#include "messaging/send_runner.h"
#include "messaging/sms_send_workflow.h"
#include "shell/config_store.h"

namespace mervane::cli {

namespace {

namespace fs = std::filesystem;

// The recipients of --to, --to-file or --group by the rules of the send pages' lists: the
// blacklist and duplicates refused, malformed numbers skipped (and counted).
std::optional<std::vector<SendEntry>> Recipients(Invocation& invocation, ConsoleSendHost& host) {
    // A non-positive configured maximum becomes a zero-sized list instead of a negative value cast
    // to a huge size_t.
    const int capacity = ConfigStore(invocation.Home() / "Parameter").ReadMaxSelectPhoneNumber();
    SendList list;
    if (!list.Allocate(capacity > 0 ? static_cast<std::size_t>(capacity) : 0)) {
        invocation.Error("no memory for a list of " + std::to_string(capacity));
        return std::nullopt;
    }
    AddressBook& book = host.Book();
    // The key set lives on this stack frame alongside the list, which keeps only a pointer to it.
    const NumberKeySet blacklist = BlacklistKeys::InBook(book);
    list.SetBlacklist(&blacklist);
    std::size_t skipped = 0;
    std::size_t refused = 0;
    std::size_t leftOut = 0;
    // Once the list is full, later numbers are only counted as left out and never offered to Add.
    // Of Add's outcomes, Invalid counts as skipped and every other non-Added outcome counts as
    // refused.
    auto add = [&](const std::string& name, const std::string& number) {
        if (list.Full()) {
            ++leftOut;
            return;
        }
        switch (list.Add(name, number)) {
            case SendList::Outcome::Added: break;
            case SendList::Outcome::Invalid: ++skipped; break;
            default: ++refused; break;
        }
    };
    // CheckList admits exactly one of the three options, so a call without --to or --to-file takes
    // the --group branch.
    if (invocation.Has("--to")) {
        std::stringstream elements(invocation.Value("--to"));
        // Splitting on commas keeps inner empty elements, so "1,,2" offers an empty number to the
        // list, which judges it like any other.
        for (std::string element; std::getline(elements, element, ',');) {
            const std::string number = gbk::FromUtf8(element);
            add(host.LookupContactName(number), number);
        }
    } else if (invocation.Has("--to-file")) {
        // The file import fills the same list and returns its own counts, which are added to those
        // kept here; nullopt means the file could not be read.
        const auto counts = NumberFileImport::RunFile(fs::path(invocation.Value("--to-file")), list);
        if (!counts) {
            invocation.Error("cannot read " + invocation.Value("--to-file"));
            return std::nullopt;
        }
        skipped += counts->skipped;
        refused += counts->refused;
        leftOut += counts->leftOut;
    } else {
        const auto index = book.Groups().Find(gbk::FromUtf8(invocation.Value("--group")));
        // Cards() is read only after SelectGroup succeeds; its column 0 is passed as the name and
        // column 1 as the number.
        if (!index || !book.SelectGroup(*index)) {
            invocation.Error("no readable group named " + invocation.Value("--group"));
            return std::nullopt;
        }
        const CardList& cards = book.Cards();
        for (std::size_t row = 0; row < cards.Size(); ++row)
            add(cards.Column(row, 0), cards.Column(row, 1));
    }
    if (skipped) invocation.Print("skipped", std::to_string(skipped));
    if (refused) invocation.Print("refused", std::to_string(refused));
    // A send never goes to part of the list the user named without saying so: nothing is sent.
    if (leftOut) {
        invocation.Print("left-out", std::to_string(leftOut));
        invocation.Error(gbk::ToUtf8("添加号码已满") + " (" + std::to_string(list.Capacity()) +
                         ")");
        return std::nullopt;
    }
    std::vector<SendEntry> entries;
    // Entries that came in without a name get one from the contacts here; the third field, the
    // per-row text, stays empty.
    for (const SelectedMan& man : list.Entries()) {
        const std::string name = man.name;
        entries.push_back({man.number, name.empty() ? host.LookupContactName(man.number) : name, ""});
    }
    return entries;
}

// The messages the send showed (not those of the start, such as a missing SDK library); the
// console keeps them in UTF-8 already.
void PrintMessages(Invocation& invocation, AccountContext& context, std::size_t from) {
    // With 3 messages before the send and 5 after, from is 3 and only indices 3 and 4 are printed.
    const auto& messages = context.Messages();
    for (std::size_t i = from; i < messages.size(); ++i) invocation.Message(messages[i]);
}

void PrintOutcome(Invocation& invocation, const SendOutcome& outcome, AccountContext& context,
                  std::size_t from) {
    // Every count is printed even when zero; the journal line appears only when the outcome
    // carries a path.
    const BatchSend::Summary& s = outcome.summary;
    invocation.Print("submitted", std::to_string(s.submitted));
    invocation.Print("failed", std::to_string(s.failed));
    invocation.Print("unknown", std::to_string(s.unknown));
    invocation.Print("pending", std::to_string(s.pending));
    invocation.Print("failover", std::to_string(s.failover));
    for (const std::string& record : s.records) invocation.Print("record", gbk::ToUtf8(record));
    if (!outcome.journal.empty()) invocation.Print("journal", outcome.journal.string());
    PrintMessages(invocation, context, from);
}

int Finish(Invocation& invocation, const SendOutcome& outcome, AccountContext& context,
           std::size_t from, bool mms = false) {
    const char* failed = mms ? "彩信提交失败！" : "短信提交失败！";
    // A send that never started has no counts to print: only the messages, then the outcome's own
    // error or, when it gave none, the generic SMS or MMS failure message.
    if (!outcome.started) {
        PrintMessages(invocation, context, from);
        return invocation.Error(gbk::ToUtf8(outcome.error.empty() ? failed : outcome.error));
    }
    PrintOutcome(invocation, outcome, context, from);
    // A started send that did not complete still prints all its counts and exits with
    // kExitRefused.
    const bool complete = outcome.Complete();
    invocation.Message(
        gbk::ToUtf8(complete ? (mms ? "彩信已提交成功！" : "短信已提交成功！") : failed));
    return complete ? kExitDone : kExitRefused;
}

// --at on a channel that cannot schedule is refused: the send must never go out at once.
bool SchedulingRefused(Invocation& invocation, ConsoleSendHost& host, AccountKind kind) {
    // Without --at nothing is scheduled, so every channel passes.
    if (invocation.Value("--at").empty()) return false;
    // The channel number is parsed from the account name of the given kind, so the SMS and MMS
    // accounts are checked separately.
    const int channel = ParseChannelAccount(host.AccountName(kind), kind).channel;
    const bool schedules = kind == AccountKind::Sms ? ChannelCalls::SchedulesSms(channel)
                                                    : ChannelCalls::SchedulesMms(channel);
    if (schedules) return false;
    invocation.Error("channel " + std::to_string(channel) + " cannot schedule; nothing was sent");
    return true;
}

// The compiled rows of a personalised send as plan entries.
std::vector<SendEntry> RowsOf(const PersonalCompiler::Result& compiled) {
    // Rows carry a number and a text but no name; the name stays empty.
    std::vector<SendEntry> rows;
    rows.reserve(compiled.rows.size());
    for (const PersonalCompiler::Row& row : compiled.rows) rows.push_back({row.number, "", row.text});
    return rows;
}

std::string Count(const char* pattern, std::size_t count) {
    char text[160];
    // The count is cast to int for %d, and snprintf cuts the formatted text at 159 bytes before
    // the conversion.
    std::snprintf(text, sizeof text, pattern, static_cast<int>(count));
    return gbk::ToUtf8(text);
}

// The MMS account's balances as the send checks them: gateway and point card (channel 0), or
// the one figure of the other channels; nullopt when the query failed.
std::optional<std::pair<std::int64_t, std::int64_t>> MmsBalances(ConsoleSendHost& host) {
    const std::string name = host.AccountName(AccountKind::Mms);
    const auto account = host.Account(name, AccountKind::Mms);
    if (!account) return std::nullopt;
    const int channel = ParseChannelAccount(name, AccountKind::Mms).channel;
    const ProviderSettings& settings = host.Calls().Settings();
    // The gateway figure is asked with type 1 on every channel. Only channel 0 also asks type 2,
    // the point card; other channels pass 0 in its place.
    const auto gateway = channel_balance::Mms(channel, 1, *account, settings);
    if (!gateway) return std::nullopt;
    if (channel != 0) return std::pair{*gateway, std::int64_t{0}};
    const auto pointCard = channel_balance::Mms(0, 2, *account, settings);
    if (!pointCard) return std::nullopt;
    return std::pair{*gateway, *pointCard};
}

// The balance check of an MMS send of count messages: the send channel it settles on, or the
// refusal printed.
std::optional<int> CheckMms(Invocation& invocation, ConsoleSendHost& host, std::size_t count) {
    const auto balances = MmsBalances(host);
    if (!balances) {
        invocation.Error(gbk::ToUtf8("查询余额失败，请稍候再试。"));
        return std::nullopt;
    }
    // Both the refusal text and the settled send channel come from CheckMMSBalance; the channel is
    // later handed to planning.
    const auto check = MmsSendWorkflow::CheckMMSBalance(static_cast<std::int64_t>(count), -1,
                                                        balances->first, balances->second);
    if (!check.allowed) {
        invocation.Error(gbk::ToUtf8(check.refusal));
        return std::nullopt;
    }
    return check.sendChannel;
}

int SendPersonalSms(Invocation& invocation) {
    int exitCode = kExitDone;
    // The sheet is compiled before the account context is opened, so a bad sheet or template fails
    // first.
    const auto compiled = CompileSheet(invocation, exitCode);
    if (!compiled) return exitCode;
    if (compiled->rows.empty()) return invocation.Error(gbk::ToUtf8("短信内容空，请先编译短信!"));
    // Without --yes the command stops at the question before opening the account, reporting only
    // the row count.
    if (!invocation.Yes())
        return invocation.Question(Count("您确定要给%d个客户发送短信吗？", compiled->rows.size()));
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    if (SchedulingRefused(invocation, host, AccountKind::Sms)) return kExitRefused;
    SmsSendWorkflow workflow(host);
    // --at is passed through as given; CheckRows accepted it only when empty or as 14 digits.
    const SendPlan plan = workflow.PlanRows(RowsOf(*compiled), invocation.Value("--at"));
    // Taken after planning and just before Send, so Finish prints only the messages of the send.
    const std::size_t from = context->Messages().size();
    return Finish(invocation, workflow.Send(plan), *context, from);
}

int SendMms(Invocation& invocation) {
    int exitCode = kExitDone;
    const auto document = OpenDocument(invocation, nullptr, &exitCode);
    if (!document) return exitCode;
    // A document whose total size is zero holds nothing to send.
    if (document->totalSize == 0) return invocation.Error(gbk::ToUtf8("请建立彩信文件!"));
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    if (SchedulingRefused(invocation, host, AccountKind::Mms)) return kExitRefused;
    const auto entries = Recipients(invocation, host);
    if (!entries) return kExitRefused;
    if (entries->empty()) return invocation.Error(gbk::ToUtf8("请输入收信者电话号码!"));
    // The balance is checked before the question, so confirmation is asked only for a send the
    // balance allows.
    const auto sendChannel = CheckMms(invocation, host, entries->size());
    if (!sendChannel) return kExitRefused;
    if (!invocation.Yes())
        return invocation.Question(Count("您确定要发送%d条彩信吗？", entries->size()));
    MmsSendWorkflow workflow(host);
    // Taken before planning, unlike the SMS sends, so the messages of a failed plan are printed
    // too.
    const std::size_t from = context->Messages().size();
    const auto plan = workflow.PlanList(*document, *entries, invocation.Value("--at"), *sendChannel);
    // A plan that could not be made goes to Finish with an empty outcome, which still prints the
    // messages planning left.
    if (!plan) return Finish(invocation, {}, *context, from, true);
    return Finish(invocation, workflow.Send(*plan), *context, from, true);
}

int SendPersonalMms(Invocation& invocation) {
    int exitCode = kExitDone;
    const auto document = OpenDocument(invocation, nullptr, &exitCode);
    if (!document) return exitCode;
    // atoi yields 0 for text it cannot read, which the range check refuses; CheckRows limited the
    // value to five digits, so it fits an int.
    const int frame = std::atoi(invocation.Value("--frame").c_str());
    // Frames are numbered from 1 on the command line: --frame 3 of a 4-frame document passes and
    // is planned as index 2.
    if (frame < 1 || frame > document->frameCount)
        return invocation.Error("--frame must name a frame of the document (1 to " +
                                std::to_string(document->frameCount) + ")");
    const auto compiled = CompileSheet(invocation, exitCode);
    if (!compiled) return exitCode;
    if (compiled->rows.empty()) return invocation.Error(gbk::ToUtf8("短信内容空，请先编译短信!"));
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    if (SchedulingRefused(invocation, host, AccountKind::Mms)) return kExitRefused;
    // The balance is checked for one message per compiled row.
    const auto sendChannel = CheckMms(invocation, host, compiled->rows.size());
    if (!sendChannel) return kExitRefused;
    if (!invocation.Yes())
        return invocation.Question(Count("您确定要给%d个客户发送彩信吗？", compiled->rows.size()));
    MmsSendWorkflow workflow(host);
    const std::size_t from = context->Messages().size();
    const auto plan = workflow.PlanRows(*document, frame - 1, RowsOf(*compiled),
                                        invocation.Value("--at"), *sendChannel);
    if (!plan) return Finish(invocation, {}, *context, from, true);
    return Finish(invocation, workflow.Send(*plan), *context, from, true);
}

int SendSms(Invocation& invocation) {
    std::string text;
    // --text-file's content is used as ReadTextFile returns it, with no conversion here, while
    // --text goes through gbk::FromUtf8.
    if (invocation.Has("--text-file")) {
        const auto read = ReadTextFile(invocation.Value("--text-file"));
        if (!read) return invocation.Error("cannot read " + invocation.Value("--text-file"));
        text = *read;
    } else {
        text = gbk::FromUtf8(invocation.Value("--text"));
    }
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    if (SchedulingRefused(invocation, host, AccountKind::Sms)) return kExitRefused;
    auto entries = Recipients(invocation, host);
    if (!entries) return kExitRefused;
    // Empty recipients are reported before empty text, and both before the forbidden-word check,
    // whose list is loaded from the home directory.
    if (entries->empty()) return invocation.Error(gbk::ToUtf8("请输入收信者电话号码!"));
    if (text.empty()) return invocation.Error(gbk::ToUtf8("请输入短信内容!"));
    if (LoadForbidden(invocation.Home()).Find(text))
        return invocation.Error(gbk::ToUtf8("您编辑的短信有敏感文字，敬请删除，谢谢。"));
    // The question comes after the account is opened and the recipients gathered, because it names
    // their count.
    if (!invocation.Yes())
        return invocation.Question(gbk::ToUtf8("您确定要给" + std::to_string(entries->size()) +
                                               "个客户发送短信吗？"));
    SmsSendWorkflow workflow(host);
    // The entries are moved into the plan and are not used afterwards.
    const SendPlan plan = workflow.PlanText(std::move(*entries), text, invocation.Value("--at"));
    const std::size_t from = context->Messages().size();
    return Finish(invocation, workflow.Send(plan), *context, from);
}

// The journal of --journal, or the newest unfinished one.
std::optional<fs::path> JournalOf(Invocation& invocation) {
    if (invocation.Has("--journal")) return fs::path(invocation.Value("--journal"));
    // Of several unfinished journals, the last one Unfinished returns is taken.
    const auto unfinished = SendJournal::Unfinished(invocation.Home());
    if (unfinished.empty()) return std::nullopt;
    return unfinished.back();
}

int Status(Invocation& invocation) {
    const auto file = JournalOf(invocation);
    if (!file) {
        // Having no journal to report is not an error: the state is printed as none and the exit
        // is kExitDone.
        invocation.Print("state", "none");
        return kExitDone;
    }
    const auto state = SendJournal::Read(*file);
    if (!state) return invocation.Error("not a send journal: " + file->string());
    invocation.Print("journal", file->string());
    // A running journal is reported as running whatever its end. Otherwise a missing end means
    // unfinished, and an end other than Done means abandoned.
    invocation.Print("state", SendJournal::Running(*file)            ? "running"
                              : !state->end                          ? "unfinished"
                              : *state->end == SendJournal::End::Done ? "done"
                                                                      : "abandoned");
    invocation.Print("submitted", std::to_string(state->Submitted()));
    invocation.Print("unknown", std::to_string(state->Unknown()));
    invocation.Print("pending", std::to_string(state->Pending()));
    for (const SendJournal::Batch& batch : state->batches) {
        // Numbers are listed only for batches that were started and have no outcome or an Unknown
        // one.
        if (!batch.started || (batch.outcome && *batch.outcome != CallOutcome::Unknown)) continue;
        // The range is half-open: a batch with first 4 and end 7 lists plan entries 4, 5 and 6.
        for (std::size_t i = batch.range.first; i < batch.range.end; ++i)
            invocation.Print("unknown-number", gbk::ToUtf8(state->plan.entries[i].number));
    }
    return kExitDone;
}

int Resume(Invocation& invocation) {
    const fs::path file(invocation.Value("--journal"));
    const auto state = SendJournal::Read(file);
    if (!state) return invocation.Error("not a send journal: " + file.string());
    // A journal with nothing pending is refused before the question and before any account is
    // opened.
    if (state->Pending() == 0) return invocation.Error("nothing left to send in " + file.string());
    if (!invocation.Yes())
        return invocation.Question(gbk::ToUtf8("继续发送未发送的号码?"));
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    const bool mms = state->plan.IsMms();
    // The plan's account must be found among the opened user's accounts of the plan's kind, so a
    // journal naming another account is refused.
    const auto account =
        host.Account(state->plan.account, mms ? AccountKind::Mms : AccountKind::Sms);
    if (!account) return invocation.Error("the journal's account is not this user's account");
    const std::size_t from = context->Messages().size();
    // MMS journals resume through their workflow. SMS journals are resumed here by a SendRunner,
    // given the workflow's submit call for the plan's account and, when the plan has one, its
    // backup route.
    if (mms) return Finish(invocation, MmsSendWorkflow(host).Resume(file), *context, from, true);
    SmsSendWorkflow workflow(host);
    SendRunner runner(host);
    if (auto backup = workflow.BackupRoute(state->plan)) runner.SetBackup(std::move(*backup));
    return Finish(invocation, runner.Resume(file, workflow.SubmitFor(state->plan, *account)),
                  *context, from);
}

std::string CheckAt(const Invocation& invocation) {
    const std::string at = invocation.Value("--at");
    // Empty means no scheduling; otherwise the value must be exactly 14 digits, so a 13-digit
    // value or one with a separator is refused.
    if (!at.empty() && (at.size() != 14 || at.find_first_not_of("0123456789") != std::string::npos))
        return "--at takes YYYYMMDDhhmmss";
    return {};
}

std::string CheckList(const Invocation& invocation) {
    // The bools add up to the number of list options given, so zero or two both fail.
    const int lists = invocation.Has("--to") + invocation.Has("--to-file") + invocation.Has("--group");
    if (lists != 1) return "give one of --to, --to-file and --group";
    return CheckAt(invocation);
}

std::string CheckSms(const Invocation& invocation) {
    // Equal presence means both or neither was given.
    if (invocation.Has("--text") == invocation.Has("--text-file"))
        return "give one of --text and --text-file";
    return CheckList(invocation);
}

std::string CheckRows(const Invocation& invocation) {
    for (const char* option : {"--phone-column", "--start", "--end", "--frame"}) {
        // An absent option reads as "0", which passes. A given value must be one to five digits,
        // so "123456" and "-1" are refused.
        const std::string value = invocation.Value(option, "0");
        if (value.empty() || value.size() > 5 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return std::string(option) + " takes a whole number";
    }
    return CheckAt(invocation);
}

}  // namespace

CommandFamily SendFamily() {
    CommandSpec sms;
    sms.name = "sms";
    sms.usage = "(--to N1,... | --to-file F | --group G) (--text T | --text-file F) "
                "[--at YYYYMMDDhhmmss] --yes";
    sms.options = {{"--to"}, {"--to-file"}, {"--group"}, {"--text"}, {"--text-file"}, {"--at"}};
    sms.check = CheckSms;
    sms.run = SendSms;

    // Shared by both personalised sends; personal-mms appends --document and --frame to its copy.
    const std::vector<OptionSpec> sheet = {{"--sheet", true, true},     {"--sheet-name"},
                                           {"--template", true, true},  {"--phone-column", true, true},
                                           {"--start"},                 {"--end"},
                                           {"--at"}};
    CommandSpec personalSms;
    personalSms.name = "personal-sms";
    personalSms.usage = "--sheet F [--sheet-name S] --template T --phone-column C "
                        "[--start A --end B] [--at YYYYMMDDhhmmss] --yes";
    personalSms.options = sheet;
    personalSms.check = CheckRows;
    personalSms.run = SendPersonalSms;

    CommandSpec mms;
    mms.name = "mms";
    mms.usage = "--document NAME (--to N1,... | --to-file F | --group G) [--at YYYYMMDDhhmmss] --yes";
    mms.options = {{"--document", true, true}, {"--to"}, {"--to-file"}, {"--group"}, {"--at"}};
    mms.check = CheckList;
    mms.run = SendMms;

    CommandSpec personalMms;
    personalMms.name = "personal-mms";
    personalMms.usage = "--document NAME --frame I --sheet F [--sheet-name S] --template T "
                        "--phone-column C [--start A --end B] --yes";
    personalMms.options = sheet;
    personalMms.options.push_back({"--document", true, true});
    personalMms.options.push_back({"--frame", true, true});
    personalMms.check = CheckRows;
    personalMms.run = SendPersonalMms;

    CommandSpec status;
    status.name = "status";
    status.usage = "[--journal F]";
    status.options = {{"--journal"}};
    status.run = Status;

    CommandSpec resume;
    resume.name = "resume";
    resume.usage = "--journal F --yes";
    resume.options = {{"--journal", true, true}};
    resume.run = Resume;
    return {"send", "SMS and MMS sends through the user's accounts, their journals and resuming",
            {sms, personalSms, mms, personalMms, status, resume}};
}

}  // namespace mervane::cli
