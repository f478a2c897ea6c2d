/*
 * Simulates this provider's three operations: a GET balance query with its credentials in the
 * path, an XML message submission, and an XML poll that returns replies or delivery reports. The
 * POST bodies carry a header that Verify checks against a digest of the service code, the stored
 * password and the sent timestamp. Submit and Deliver answer with ErrorCode documents, and Submit
 * can queue DELIVRD reports that a later Deliver call with Type 1 drains.
 */
#include <cstddef>
#include <pugixml.hpp>

#include "common/digest.h"
#include "common/numbers.h"
#include "common/timestamp.h"
#include "sandbox/http_sms_providers.h"

// Qijitongxun takes XML bodies signed with a digest in the manner of the CMPP connect
// authenticator; texts travel as base64 of their GBK bytes. Accounts are keyed by the
// service code.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CQijitongxunhttpSMS";

constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The provider's error codes.
constexpr int kAccepted = 1000;
constexpr int kBadDigest = 2001;
constexpr int kBadXml = 2003;
constexpr int kNoBalance = 2005;

std::string Digest(const std::string& serviceCode, const std::string& password,
                   const std::string& time) {
    // The input is the code, nine zero bytes, the password and the time, concatenated in that
    // order.
    std::string bytes = serviceCode + std::string(9, '\0') + password + time;
    // From the 32 hex digits of the MD5, the 16 at positions 8 through 23 are kept.
    return ToLowerHex(Md5Hex(bytes)).substr(8, 16);
}

// The account of a signed request header, when the digest is right.
std::optional<Account> Verify(const SandboxServer& sandbox, const pugi::xml_node& header) {
    std::string code = header.child("ServiceCode").text().as_string();
    auto account = sandbox.FindAccount(kProvider, code);
    if (!account) return std::nullopt;
    std::string time = header.child("Timestamp").text().as_string();
    if (Digest(code, account->password, time) != header.child("Digest").text().as_string()) {
        return std::nullopt;
    }
    return account;
}

Answer Mt(int code, const std::string& id) {
    std::string body = std::string(kHead) + "\n<MtSmsResponseMessage>\n\t<ErrorCode>" +
                       std::to_string(code) + "</ErrorCode>\n";
    // SmsSeqId appears only when an id is passed, which happens only on acceptance.
    if (!id.empty()) body += "\t<SmsSeqId>" + id + "</SmsSeqId>\n";
    body += "</MtSmsResponseMessage>\n";
    return detail::TextAnswer(body, "application/xml; charset=utf-8");
}

Answer Balance(SandboxServer& sandbox, const Call& call) {
    // ".../balance/<service code>/<password>"
    std::string rest = call.path.substr(std::string("/ismsp-is/service/query/balance/").size());
    std::size_t slash = rest.find('/');
    // For example, ".../balance/1234/secret" gives code "1234" and password "secret". Without a
    // second slash the password is empty, and any later slashes stay part of the password.
    std::string code = rest.substr(0, slash);
    std::string password = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    auto account = detail::Authenticate(sandbox, kProvider, code, password, "");
    // Status is 1 or 0, and data is left empty when authentication fails.
    std::string body = std::string(kHead) + "<response><status>" + (account ? "1" : "0") +
                       "</status><data>" + (account ? std::to_string(account->balance) : "") +
                       "</data></response>";
    return detail::TextAnswer(body, "application/xml; charset=utf-8");
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    pugi::xml_document doc;
    if (!doc.load_buffer(call.body.data(), call.body.size())) return Mt(kBadXml, "");
    pugi::xml_node root = doc.child("MtSmsRequestMessage");
    pugi::xml_node header = root.child("MessageHeader");
    pugi::xml_node message = root.child("MessageBody");
    // A body that parses but lacks any of the three elements gets the same 2003 as unparsable XML.
    if (!root || !header || !message) return Mt(kBadXml, "");
    auto account = Verify(sandbox, header);
    if (!account) return Mt(kBadDigest, "");
    // An injected refusal is turned into its leading integer as the ErrorCode, and it is checked
    // before the content is decoded, so a bad body still gets the refusal.
    if (!call.fault.refusal.empty()) return Mt(LeadingInt(call.fault.refusal), "");
    auto text = Base64Decode(message.child("content").text().as_string());
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(message.child("destIds").text().as_string());
    submission.extension = header.child("ServiceCodeAdd").text().as_string();
    // A content that is not base64, no numbers, or a TotalSize differing from the number count all
    // give 2003; for example, two numbers with TotalSize 3 are rejected.
    if (!text || submission.numbers.empty() ||
        message.child("TotalSize").text().as_int() != static_cast<int>(submission.numbers.size())) {
        return Mt(kBadXml, "");
    }
    // The decoded bytes are stored as they are, and Deliver base64-encodes stored reply texts the
    // same way.
    submission.text = *text;
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            if (sandbox.Setting(kProvider, "AutoReports") == "1") {
                std::string now = timestamp::Now14().substr(2, 10);  // yyMMddHHmm
                for (const auto& number : submission.numbers) {
                    // Each number gets one report, with the same time as both the submit time and
                    // the done time.
                    sandbox.AddReport(kProvider, {submission.account, submission.messageId, number,
                                                  "DELIVRD", now, now});
                }
            }
            return Mt(kAccepted, submission.messageId);
        case SandboxServer::Outcome::NoBalance:
            return Mt(kNoBalance, "");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    // An account that Accept no longer finds reports the digest error.
    return Mt(kBadDigest, "");
}

// "YYYYMMDDHHMMSS" as "YYYY-MM-DD HH:MM:SS".
std::string RecvDate(const std::string& time14) { return timestamp::FormatWireTime(time14); }

// Replies (Type 0) and delivery reports (Type 1) come from the same operation.
Answer Deliver(SandboxServer& sandbox, const Call& call) {
    pugi::xml_document doc;
    if (!doc.load_buffer(call.body.data(), call.body.size())) return Mt(kBadXml, "");
    pugi::xml_node root = doc.child("MoSmsRequestMessage");
    pugi::xml_node header = root.child("MessageHeader");
    pugi::xml_node message = root.child("MessageBody");
    if (!root || !header || !message) return Mt(kBadXml, "");
    auto account = Verify(sandbox, header);
    if (!account) return Mt(kBadDigest, "");
    int size = message.child("Size").text().as_int();
    // A missing, zero or negative Size means a batch of up to 100.
    if (size <= 0) size = 100;
    // Only Type 1 returns reports; any other value, including a missing one, returns replies.
    int type = message.child("Type").text().as_int();
    std::string blocks;
    if (type == 1) {
        for (const auto& report :
             sandbox.TakeReports(kProvider, account->name, static_cast<std::size_t>(size))) {
            // The report content is "sequence,state,submitTime,doneTime", and usercode falls back
            // to the polling account when the report names none.
            blocks += "\t\t<SendContent>\n\t\t\t<content>" + report.sequence + "," + report.state +
                      "," + report.submitTime + "," + report.doneTime +
                      "</content>\n\t\t\t<srcid>" + report.mobile + "</srcid>\n\t\t\t<usercode>" +
                      (report.account.empty() ? account->name : report.account) +
                      "</usercode>\n\t\t</SendContent>\n";
        }
    } else {
        for (const auto& reply :
             sandbox.TakeReplies(kProvider, account->name, static_cast<std::size_t>(size))) {
            blocks += "\t\t<SendContent>\n\t\t\t<content>" + Base64Encode(reply.text) +
                      "</content>\n\t\t\t<destid>" + reply.destId + "</destid>\n\t\t\t<recvdate>" +
                      RecvDate(reply.time) + "</recvdate>\n\t\t\t<srcid>" + reply.sender +
                      "</srcid>\n\t\t</SendContent>\n";
        }
    }
    // The ErrorCode is 1000 even when nothing was pending and Data is empty.
    std::string body = std::string(kHead) + "\n<MoSmsResponseMessage>\n\t<ErrorCode>" +
                       std::to_string(kAccepted) + "</ErrorCode>\n\t<Data>\n" + blocks +
                       "\t</Data>\n</MoSmsResponseMessage>\n";
    return detail::TextAnswer(body, "application/xml; charset=utf-8");
}

}  // namespace

void AddQijitongxun(SandboxServer& sandbox) {
    sandbox.AddRoute(
        {kProvider, "Server", "GET", "/ismsp-is/service/query/balance/", true, Balance, true});
    sandbox.AddRoute(
        {kProvider, "Server", "POST", "/ismsp-is/service/mtSmsService/mt", false, Submit});
    sandbox.AddRoute({kProvider, "Server", "POST", "/ismsp-is/service/deliverSmsService/deliver",
                      false, Deliver});
}

}  // namespace mervane::sandbox
