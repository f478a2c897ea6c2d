/*
 * Imitates the Baixin HTTP SMS provider in the sandbox. AddBaixin registers a GET balance route
 * and a POST submission route. Both handlers authenticate the account, password and channel taken
 * from the query. Submit then applies any configured refusal, checks the form's numbers and the
 * query's content, and hands the submission to the sandbox to accept.
 */
#include "sandbox/http_sms_providers.h"

// Baixin answers bare numbers: the balance, or 0 for an accepted submission and a negative
// code for a refused one.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CBaixinhttpSMS";

Answer Balance(SandboxServer& sandbox, const Call& call) {
    auto account = detail::Authenticate(sandbox, kProvider, call.Query("Account"),
                                        call.Query("Password"), call.Query("Channel"));
    // A failed login answers -1 here, just as it does in Submit.
    if (!account) return detail::TextAnswer("-1");
    return detail::TextAnswer(std::to_string(account->balance));
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    std::string name = call.Query("Account");
    if (!detail::Authenticate(sandbox, kProvider, name, call.Query("Password"),
                              call.Query("Channel"))) {
        return detail::TextAnswer("-1");
    }
    // A configured refusal is sent as given, after login but before the message is checked.
    if (!call.fault.refusal.empty()) return detail::TextAnswer(call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = name;
    // The numbers come from the POST form, while the content comes from the query.
    submission.numbers = SplitNumbers(call.Form("Phones"));
    submission.text = call.Query("Content");
    // Numbers are checked before text, so a call missing both gets -5.
    if (submission.numbers.empty()) return detail::TextAnswer("-5");
    if (submission.text.empty()) return detail::TextAnswer("-4");
    // Accepted answers 0 and NoBalance answers -6. NoAccount breaks out to the closing -1, as
    // would any unlisted outcome.
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return detail::TextAnswer("0");
        case SandboxServer::Outcome::NoBalance:
            return detail::TextAnswer("-6");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return detail::TextAnswer("-1");
}

}  // namespace

void AddBaixin(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "Server", "GET", "/GetBalance.asp", false, Balance});
    sandbox.AddRoute({kProvider, "Server", "POST", "/SendSms.asp", false, Submit});
}

}  // namespace mervane::sandbox
