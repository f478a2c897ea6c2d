/*
 * Simulates the Bojinkeji SMS gateway on a single POST route. Serve checks the command, then the
 * user name, then the password. Command 2 answers the balance. Command 3 builds a Submission from
 * the query, hands it to SandboxServer::Accept, and the outcome picks the return code.
 */
#include <cstdio>

#include "sandbox/http_sms_providers.h"

// Bojinkeji serves both operations on one path, told apart by "commandID"; answers are
// "return=N" pairs, 0 meaning success.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CBojinkejiSMS";

// The provider's codes for a refused request.
constexpr const char* kBadUser = "return=1";
constexpr const char* kBadPassword = "return=2";
constexpr const char* kNoBalance = "return=3";
constexpr const char* kBadRequest = "return=4";
constexpr const char* kBadNumbers = "return=8";

Answer Serve(SandboxServer& sandbox, const Call& call) {
    std::string command = call.Query("commandID");
    std::string name = call.Query("username");
    // An unknown command is refused before any account lookup, so it answers return=4 even when
    // the user is also unknown.
    if (command != "2" && command != "3") return detail::TextAnswer(kBadRequest);
    // Looking the name up before authenticating lets a missing user (return=1) be told apart from
    // a wrong password (return=2).
    if (!sandbox.FindAccount(kProvider, name)) return detail::TextAnswer(kBadUser);
    auto account = detail::Authenticate(sandbox, kProvider, name, call.Query("password"), "");
    if (!account) return detail::TextAnswer(kBadPassword);
    if (command == "2") {
        return detail::TextAnswer("return=0&SURPLUScount=" + std::to_string(account->balance));
    }
    // The refusal fault only applies to sends, and only after authentication has passed. Balance
    // queries ignore it.
    if (!call.fault.refusal.empty()) return detail::TextAnswer("return=" + call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = name;
    submission.numbers = SplitNumbers(call.Query("mobile"));
    submission.text = call.Query("content");
    if (submission.numbers.empty()) return detail::TextAnswer(kBadNumbers);
    // The client copies exactly 20 bytes after "seqID=".
    char id[32];
    // The id is zero-padded to 20 digits, so NextId "42" becomes "00000000000000000042".
    std::snprintf(id, sizeof id, "%020llu", std::stoull(sandbox.NextId()));
    submission.messageId = id;
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return detail::TextAnswer("return=0&seqID=" + submission.messageId);
        case SandboxServer::Outcome::NoBalance:
            return detail::TextAnswer(kNoBalance);
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return detail::TextAnswer(kBadUser);
}

}  // namespace

void AddBojinkeji(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "Server", "POST", "/CPDXT/SendSms", false, Serve});
}

}  // namespace mervane::sandbox
