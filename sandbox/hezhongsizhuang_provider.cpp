/*
 * Simulates this provider's form-posted API, where sms.aspx serves both the balance ("overage")
 * and "send" actions and callApi.aspx drains the received replies. Every answer is one returnsms
 * document built by Result; refusals put a GBK message, converted to UTF-8, into its message
 * element. Credentials always come from the query string, while the send fields come from the form
 * body. The same handlers serve three server names under one provider name, so all three see the
 * same accounts and reply queues.
 */
#include <cstdio>
#include <limits>

#include "common/gbk.h"
#include "common/timestamp.h"
#include "sandbox/http_sms_providers.h"

// Hezhongsizhuang answers with a <returnsms> element on all three of its servers, which share
// one set of accounts.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CHezhongsizhuanghttpSMS";

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

Answer Result(const std::string& status, const std::string& inner) {
    return detail::TextAnswer(std::string(kHead) + "<returnsms>\n<returnstatus>" + status +
                                  "</returnstatus>\n" + inner + "</returnsms>",
                              "text/xml; charset=utf-8");
}

// The status literal is "Faild", as it appears in every refusal here, and the message is treated
// as GBK bytes, converted to UTF-8 for the answer.
Answer Refused(const std::string& gbkMessage) {
    return Result("Faild", "<message>" + detail::Utf8(gbkMessage) + "</message>\n");
}

// The default refusal covers both failed logins and an account that Accept no longer finds.
Answer Refused() { return Refused("用户名或密码错误"); }

// The query keys are account, password and userid, the last being checked as the service id.
std::optional<Account> Login(SandboxServer& sandbox, const Call& call) {
    return detail::Authenticate(sandbox, kProvider, call.Query("account"), call.Query("password"),
                                call.Query("userid"));
}

// The client posts its form as UTF-8; a text that is not UTF-8 is kept as GBK bytes.
std::string FormText(const std::string& raw) {
    std::string gbkText = gbk::FromUtf8(raw);
    // The text is converted to GBK and back. If the round trip reproduces the raw input exactly,
    // the GBK form is stored. If the conversion lost anything, the raw bytes are kept unchanged.
    return gbk::ToUtf8(gbkText) == raw ? gbkText : raw;
}

// "YYYYMMDDHHMMSS" as "YYYY-MM-DD HH:MM:SS".
std::string ReceiveTime(const std::string& time14) { return timestamp::FormatWireTime(time14); }

Answer Sms(SandboxServer& sandbox, const Call& call) {
    std::string action = call.Query("action");
    auto account = Login(sandbox, call);
    // Login is checked before the action, so bad credentials with an unknown action still get the
    // login refusal.
    if (!account) return Refused();
    if (action == "overage") {
        // "Sucess" is how the provider spells it in this answer.
        return Result("Sucess", "<message></message>\n<payinfo>" + detail::Utf8("预付费") +
                                    "</payinfo>\n<overage>" + std::to_string(account->balance) +
                                    "</overage>\n<sendTotal>0</sendTotal>\n");
    }
    if (action != "send") return Refused("参数错误");
    // An injected refusal becomes the message text, so it must be given as GBK bytes like the
    // built-in messages.
    if (!call.fault.refusal.empty()) return Refused(call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Form("mobile"));
    submission.text = FormText(call.Form("content"));
    submission.sendTime = call.Form("sendTime");
    // Numbers are checked before text, so a form with neither gets the empty-number message.
    if (submission.numbers.empty()) return Refused("手机号码为空");
    if (submission.text.empty()) return Refused("短信内容为空");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // remainpoint asks the sandbox again after Accept instead of reusing account, which
            // was read before the submission.
            return Result("Success", "<message>ok</message>\n<remainpoint>" +
                                         std::to_string(sandbox.Balance(kProvider, account->name)) +
                                         "</remainpoint>\n<taskID>" + submission.messageId +
                                         "</taskID>\n<successCounts>" +
                                         std::to_string(submission.numbers.size()) +
                                         "</successCounts>\n");
        case SandboxServer::Outcome::NoBalance:
            return Refused("余额不足");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return Refused();
}

// Every pending reply is taken at once (the limit is the largest size_t), so a second call returns
// none of them again.
Answer Replies(SandboxServer& sandbox, const Call& call) {
    auto account = Login(sandbox, call);
    if (!account) return Refused();
    std::string boxes;
    for (const auto& reply :
         sandbox.TakeReplies(kProvider, account->name, std::numeric_limits<std::size_t>::max())) {
        // The reply text is treated as GBK and converted to UTF-8; receivetime is reformatted from
        // the 14-digit form.
        boxes += "<callbox>\n<mobile>" + reply.sender + "</mobile>\n<taskid>" + reply.destId +
                 "</taskid>\n<content>" + detail::Utf8(reply.text) + "</content>\n<receivetime>" +
                 ReceiveTime(reply.time) + "</receivetime>\n</callbox>\n";
    }
    return Result("Success", "<message>ok</message>\n" + boxes);
}

}  // namespace

void AddHezhongsizhuang(SandboxServer& sandbox) {
    for (const char* server : {"Server1", "Server2", "Server3"}) {
        sandbox.AddRoute({kProvider, server, "POST", "/sms.aspx", false, Sms});
        sandbox.AddRoute({kProvider, server, "POST", "/callApi.aspx", false, Replies});
    }
}

}  // namespace mervane::sandbox
