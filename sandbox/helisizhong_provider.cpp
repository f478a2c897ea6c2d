/*
 * Simulates this provider's two GET operations, a balance query and a message submission, each
 * answered with an XML document whose State element carries the result code. Both authenticate
 * from the query string first. Submit then applies any injected refusal, builds a Submission and
 * turns the sandbox's Accept outcome into one of the state codes below.
 */
#include "common/digest.h"
#include "common/gbk.h"
#include "sandbox/http_sms_providers.h"

// Helisizhong is a web service reached with GET: XML answers with a <State>; the message text
// arrives as percent-encoded UTF-8 and the numbers joined by ';'.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CHelisizhonghttpSMS";

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

// The provider's states.
constexpr int kSent = 1;
constexpr int kFailed = -1;
constexpr int kEmptyText = -5;
constexpr int kNoNumbers = -7;
constexpr int kNoBalance = -8;
constexpr int kKeyword = -13;

// State is 1 when the credentials match and -1 otherwise, and the balance is then reported as 0.
Answer Balance(SandboxServer& sandbox, const Call& call) {
    auto account = detail::Authenticate(sandbox, kProvider, call.Query("Name"), call.Query("Psw"),
                                        call.Query("Id"));
    int state = account ? kSent : kFailed;
    std::int64_t balance = account ? account->balance : 0;
    return detail::TextAnswer(std::string(kHead) +
                                  "<GetBalanceResult xmlns=\"http://tempuri.org/\"><State>" +
                                  std::to_string(state) + "</State><Balance>" +
                                  std::to_string(balance) + "</Balance></GetBalanceResult>",
                              "text/xml; charset=utf-8");
}

Answer SendResult(const std::string& state, const std::string& id, const std::string& failed) {
    std::string body = std::string(kHead) +
                       "<SendMessageResult xmlns=\"http://tempuri.org/\"><State>" + state +
                       "</State>";
    // Only an accepted submission passes a message id, so the Id element appears only in success
    // answers.
    if (!id.empty()) body += "<Id>" + id + "</Id>";
    body += "<FailPhone>" + failed + "</FailPhone></SendMessageResult>";
    return detail::TextAnswer(body, "text/xml; charset=utf-8");
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    std::string name = call.Query("Name");
    if (!detail::Authenticate(sandbox, kProvider, name, call.Query("Psw"), call.Query("Id"))) {
        return SendResult(std::to_string(kFailed), "", "");
    }
    std::string phones = call.Query("Phone");
    // An injected refusal is echoed verbatim as the State; the phone list goes back in FailPhone
    // only when that refusal is the keyword code.
    if (!call.fault.refusal.empty()) {
        bool keyword = call.fault.refusal == std::to_string(kKeyword);
        return SendResult(call.fault.refusal, "", keyword ? phones : "");
    }
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = name;
    submission.numbers = SplitNumbers(phones);
    // The message is converted from UTF-8 to GBK before it is stored, and the empty-text check
    // below runs on the converted text.
    submission.text = gbk::FromUtf8(call.Query("Message"));
    submission.sendTime = call.Query("Timestamp");
    // Text is checked before numbers, so a request with neither gets -5 rather than -7.
    if (submission.text.empty()) return SendResult(std::to_string(kEmptyText), "", "");
    if (submission.numbers.empty()) return SendResult(std::to_string(kNoNumbers), "", "");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return SendResult(std::to_string(kSent), submission.messageId, "");
        case SandboxServer::Outcome::NoBalance:
            return SendResult(std::to_string(kNoBalance), "", "");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    // An unknown account at Accept falls through here and reports the generic failure -1.
    return SendResult(std::to_string(kFailed), "", "");
}

}  // namespace

void AddHelisizhong(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "Server", "GET", "/service.asmx/GetBalance", false, Balance});
    sandbox.AddRoute({kProvider, "Server", "GET", "/service.asmx/SendMessage", false, Submit});
}

}  // namespace mervane::sandbox
