/*
 * Simulates one SMS provider's HTTP interface in the sandbox: a balance query and a message
 * submission, each authenticated from the "user" and "password" query values. AddYilixiongfeng
 * registers both handlers on the sandbox's "Server" server. Submit checks the login first, then
 * any injected refusal, then the number list. It then passes a Submission to sandbox.Accept and
 * turns the outcome into the provider's plain-text answer.
 */
#include <cctype>

#include "sandbox/http_sms_providers.h"

// Yilixiongfeng takes the password as its lower-case MD5 and the text percent-encoded GBK;
// answers are "ok:…", "error:<reason>" or "fail:<code>:".
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CYilixiongfengSMS";

// The code for a refused submission when the sandbox reports no balance; the answer is
// "fail:002:", the same shape as a numeric injected refusal.
constexpr const char* kNoBalance = "002";

std::optional<Account> Login(SandboxServer& sandbox, const Call& call) {
    return detail::Authenticate(sandbox, kProvider, call.Query("user"), call.Query("password"), "",
                                true);
}

Answer BadLogin() { return detail::TextAnswer("error:" + detail::Utf8("用户名或密码错误")); }

// Casting to unsigned char keeps std::isdigit defined for high bytes. "002" gives true, while ""
// and "12a" give false.
bool IsCode(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (!std::isdigit(c)) return false;
    }
    return true;
}

Answer Balance(SandboxServer& sandbox, const Call& call) {
    auto account = Login(sandbox, call);
    if (!account) return BadLogin();
    return detail::TextAnswer("ok:sms:" + std::to_string(account->balance));
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    auto account = Login(sandbox, call);
    if (!account) return BadLogin();
    // A numeric refusal is a "fail:" code, any other text an "error:" reason.
    const std::string& refusal = call.fault.refusal;
    if (!refusal.empty()) {
        // Example: the refusal "002" answers "fail:002:", and "busy" answers "error:" followed by
        // its UTF-8 form.
        return detail::TextAnswer(IsCode(refusal) ? "fail:" + refusal + ":"
                                                  : "error:" + detail::Utf8(refusal));
    }
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Query("tele"));
    submission.text = call.Query("msg");
    submission.extension = call.Query("extno");
    // An empty number list is refused here, so nothing reaches sandbox.Accept.
    if (submission.numbers.empty()) return detail::TextAnswer("error:" + detail::Utf8("号码为空"));
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // messageId is read from the submission only after Accept returns. The count is the
            // number of split numbers, e.g. "ok:<id>:3" for three.
            return detail::TextAnswer("ok:" + submission.messageId + ":" +
                                      std::to_string(submission.numbers.size()));
        case SandboxServer::Outcome::NoBalance:
            return detail::TextAnswer(std::string("fail:") + kNoBalance + ":");
        case SandboxServer::Outcome::NoAccount:
            // An account the sandbox no longer knows gets the same answer as a failed login.
            break;
    }
    return BadLogin();
}

}  // namespace

void AddYilixiongfeng(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "Server", "GET", "/qxt/surplus", false, Balance});
    sandbox.AddRoute({kProvider, "Server", "POST", "/qxt/smssendernew", false, Submit});
}

}  // namespace mervane::sandbox
