/*
 * Serves the provider's balance query and submission as GET requests with query fields. Both log
 * in with USERNAME, PASSWORD and CORPID through detail::Authenticate and answer in plain text. A
 * submission is journaled through Accept, whose outcome chooses between "1:" plus the message id,
 * the no-balance code and the bad-login code.
 */
#include "sandbox/http_sms_providers.h"

// Tengmedia answers bare numbers; an accepted submission is "1:" and the message id.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CTengmediahttpSMS";

// The provider's codes.
constexpr const char* kBadLogin = "-5";
constexpr const char* kNoBalance = "-13";
constexpr const char* kMissing = "-999";

std::optional<Account> Login(SandboxServer& sandbox, const Call& call) {
    return detail::Authenticate(sandbox, kProvider, call.Query("USERNAME"), call.Query("PASSWORD"),
                                call.Query("CORPID"));
}

Answer Balance(SandboxServer& sandbox, const Call& call) {
    auto account = Login(sandbox, call);
    if (!account) return detail::TextAnswer(kBadLogin);
    return detail::TextAnswer(std::to_string(account->balance));
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    auto account = Login(sandbox, call);
    if (!account) return detail::TextAnswer(kBadLogin);
    // The refusal fault applies only after a successful login, and its text is sent as it is.
    if (!call.fault.refusal.empty()) return detail::TextAnswer(call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Query("MOBILE"));
    submission.text = call.Query("CONTENT");
    submission.sendTime = call.Query("sendtime");
    submission.extension = call.Query("EXTNO");
    // Empty numbers or empty text answer -999 before Accept is tried.
    if (submission.numbers.empty() || submission.text.empty()) {
        return detail::TextAnswer(kMissing);
    }
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return detail::TextAnswer("1:" + submission.messageId);
        case SandboxServer::Outcome::NoBalance:
            return detail::TextAnswer(kNoBalance);
        // An account missing at Accept falls through to the bad-login code.
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return detail::TextAnswer(kBadLogin);
}

}  // namespace

void AddTengmedia(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "Server", "GET", "/Balance.asp", false, Balance});
    // The route on "/" is exact, not a prefix, so other paths never reach Submit.
    sandbox.AddRoute({kProvider, "Server", "GET", "/", false, Submit});
}

}  // namespace mervane::sandbox
