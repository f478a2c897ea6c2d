/*
 * Implements the control server's handlers. Each one turns form or query fields into a Reply,
 * Report, Account or Fault and hands it to the SandboxServer for the named provider, or reads back
 * the journal and balances. Provider names are checked against the registered servers before
 * anything is stored, and the control provider itself is excluded. Answers are plain text ending
 * in a newline, with status 400 for missing or invalid fields.
 */
#include "sandbox/control_routes.h"

#include <ctime>

#include "common/gbk.h"
#include "common/numbers.h"
#include "common/timestamp.h"

namespace mervane::sandbox {

namespace {

Answer Plain(int status, const std::string& text) {
    Answer answer;
    answer.status = status;
    answer.body = text + "\n";
    return answer;
}

// Form fields, or query fields when the request has no form.
std::string Field(const Call& call, const std::string& key) {
    // A form field that is present but empty also falls back to the query.
    std::string value = call.Form(key);
    return value.empty() ? call.Query(key) : value;
}

bool KnownProvider(const SandboxServer& sandbox, const std::string& provider) {
    for (const auto& [name, server] : sandbox.Servers()) {
        // Excluding the control provider means replies, reports, accounts and faults can never be
        // aimed at the control server itself.
        if (name == provider && name != kControlProvider) return true;
    }
    return false;
}

std::string ShortNow() {
    // yyMMddHHmm from the 14-digit local time.
    return timestamp::Now14().substr(2, 10);
}

Answer AddReplyRoute(SandboxServer& sandbox, const Call& call) {
    std::string provider = Field(call, "provider");
    if (!KnownProvider(sandbox, provider)) return Plain(400, "unknown provider");
    Reply reply;
    reply.account = Field(call, "account");
    reply.sender = Field(call, "sender");
    reply.destId = Field(call, "dest");
    // Texts arrive as UTF-8 and are stored as GBK. JournalRoute converts them back when listing.
    reply.text = gbk::FromUtf8(Field(call, "text"));
    reply.time = Field(call, "time");
    // The time defaults to now before validation, so only an explicit malformed time is refused.
    if (reply.time.empty()) reply.time = timestamp::Now14();
    if (reply.sender.empty() || !timestamp::Parse14(reply.time)) {
        return Plain(400, "sender and a 14-digit time are needed");
    }
    sandbox.AddReply(provider, std::move(reply));
    return Plain(200, "queued");
}

Answer AddReportRoute(SandboxServer& sandbox, const Call& call) {
    std::string provider = Field(call, "provider");
    if (!KnownProvider(sandbox, provider)) return Plain(400, "unknown provider");
    Report report;
    report.account = Field(call, "account");
    report.sequence = Field(call, "sequence");
    report.mobile = Field(call, "mobile");
    report.state = Field(call, "state");
    report.submitTime = Field(call, "submit");
    report.doneTime = Field(call, "done");
    // Defaults are filled in before the mobile check, and only the mobile is mandatory.
    if (report.state.empty()) report.state = "DELIVRD";
    if (report.submitTime.empty()) report.submitTime = ShortNow();
    if (report.doneTime.empty()) report.doneTime = ShortNow();
    if (report.mobile.empty()) return Plain(400, "mobile is needed");
    sandbox.AddReport(provider, std::move(report));
    return Plain(200, "queued");
}

Answer SetAccountRoute(SandboxServer& sandbox, const Call& call) {
    std::string provider = Field(call, "provider");
    if (!KnownProvider(sandbox, provider)) return Plain(400, "unknown provider");
    Account account;
    account.name = Field(call, "name");
    account.password = Field(call, "password");
    account.serviceId = Field(call, "serviceid");
    account.balance = LeadingInt(Field(call, "balance"));
    if (account.name.empty()) return Plain(400, "name is needed");
    sandbox.AddAccount(provider, std::move(account));
    return Plain(200, "set");
}

Answer SetFaultRoute(SandboxServer& sandbox, const Call& call) {
    std::string provider = Field(call, "provider");
    if (!KnownProvider(sandbox, provider)) return Plain(400, "unknown provider");
    Fault fault;
    fault.status = LeadingInt(Field(call, "status"));
    fault.delayMs = LeadingInt(Field(call, "delay"));
    fault.malformed = Field(call, "malformed") == "1";
    fault.truncated = Field(call, "truncated") == "1";
    fault.refusal = gbk::FromUtf8(Field(call, "refusal"));
    fault.drop = Field(call, "drop") == "1";
    fault.after = LeadingInt(Field(call, "after"));
    fault.rate = LeadingInt(Field(call, "rate"));
    // When no fault field is set and after and rate are zero or below, the provider's fault is
    // cleared instead of an empty one being stored.
    if (fault.status == 0 && fault.delayMs == 0 && !fault.malformed && !fault.truncated &&
        fault.refusal.empty() && !fault.drop && fault.after <= 0 && fault.rate <= 0) {
        sandbox.ClearFault(provider);
        return Plain(200, "cleared");
    }
    sandbox.SetFault(provider, std::move(fault));
    return Plain(200, "set");
}

Answer JournalRoute(SandboxServer& sandbox, const Call&) {
    std::string lines;
    for (const auto& s : sandbox.Journal()) {
        std::string numbers;
        // Numbers are joined by commas, and the seven fields of each line are separated by tabs.
        for (const auto& n : s.numbers) numbers += (numbers.empty() ? "" : ",") + n;
        lines += s.receivedAt + '\t' + s.provider + '\t' + s.server + '\t' + s.account + '\t' +
                 numbers + '\t' + s.messageId + '\t' + gbk::ToUtf8(s.text) + '\n';
    }
    Answer answer;
    answer.body = lines;
    return answer;
}

Answer BalanceRoute(SandboxServer& sandbox, const Call& call) {
    // The provider is not checked here. Any negative value from SandboxServer::Balance is answered
    // as a missing account.
    std::int64_t balance = sandbox.Balance(Field(call, "provider"), Field(call, "name"));
    if (balance < 0) return Plain(404, "no such account");
    return Plain(200, std::to_string(balance));
}

}  // namespace

void AddControlRoutes(SandboxServer& sandbox) {
    // All routes share the control provider and server names, so they are served apart from every
    // simulated gateway.
    const std::string& p = kControlProvider;
    const std::string& s = kControlServer;
    sandbox.AddRoute({p, s, "POST", "/reply", false, AddReplyRoute});
    sandbox.AddRoute({p, s, "POST", "/report", false, AddReportRoute});
    sandbox.AddRoute({p, s, "POST", "/account", false, SetAccountRoute});
    sandbox.AddRoute({p, s, "POST", "/fault", false, SetFaultRoute});
    sandbox.AddRoute({p, s, "GET", "/journal", false, JournalRoute});
    sandbox.AddRoute({p, s, "GET", "/balance", false, BalanceRoute});
}

}  // namespace mervane::sandbox
