/*
 * Simulates this provider's separate SMS and MMS servers, each with its own balance query, all
 * answering plain text codes. An SMS is accepted in one GET. An MMS needs two steps in order:
 * sendMms stores the decoded parts' summary and subject under a fresh id, and only afterwards can
 * sendMobile submit numbers against that id. The settings written by sendMms are the only state
 * shared between the two MMS calls.
 */
#include "common/digest.h"
#include "common/numbers.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"

// Hongshu: plain-text answers. An MMS is uploaded once as form fields with every part in
// hexadecimal and kept under a numeric id; the numbers follow against that id, at most 100 per
// request. Uploaded MMS live in the settings "Mms<id>" (summary) and "Subject<id>".
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CHongshuhttp";

Answer Text(const std::string& body) { return detail::TextAnswer(body); }

Answer SmsBalance(SandboxServer& sandbox, const Call& call) {
    // corp_id and user_id must be the same value; any difference is -1 before the credentials are
    // looked at.
    if (call.Query("corp_id") != call.Query("user_id")) return Text("-1");
    auto account =
        detail::Authenticate(sandbox, kProvider, call.Query("corp_id"), call.Query("pwd"), "");
    if (!account) return Text("-2");
    return Text("ok:" + std::to_string(account->balance));
}

Answer MmsBalance(SandboxServer& sandbox, const Call& call) {
    auto account =
        detail::Authenticate(sandbox, kProvider, call.Query("user_id"), call.Query("user_pwd"), "");
    if (!account) return Text("-2");
    // The whole balance is on the CM counter; the other carriers have none.
    return Text("result=0&CM:count=" + std::to_string(account->balance) +
                "&UN:count=0&CDMA:count=0");
}

Answer SmsSend(SandboxServer& sandbox, const Call& call) {
    auto account = detail::Authenticate(sandbox, kProvider, call.Query("corp_id"),
                                        call.Query("corp_pwd"), call.Query("corp_service"));
    if (!account) return Text("-2");
    if (!call.fault.refusal.empty()) return Text(call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Query("mobile"));
    // The text is stored as received, with no GBK conversion and no empty-text check; only the
    // numbers are validated.
    submission.text = call.Query("msg_content");
    submission.extension = call.Query("ext");
    if (submission.numbers.empty()) return Text("-9");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // Success is "0#" followed by the number count, for example "0#3" for three numbers.
            return Text("0#" + std::to_string(submission.numbers.size()));
        case SandboxServer::Outcome::NoBalance:
            // The SMS service's own code; -11 is the MMS service's.
            return Text("100");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return Text("-2");
}

// The frames of an upload, decoded; -1, -5 or -7 when they are not usable.
int Parts(const Call& call, std::vector<std::pair<std::string, std::string>>& parts) {
    // Frames are d1, d2, ... and counting stops at the first missing dN, so a gap hides every
    // later frame.
    int frames = 0;
    for (int n = 1;; ++n) {
        std::string d = "d" + std::to_string(n);
        if (call.form.find(d) == call.form.end()) break;
        ++frames;
        // Each frame can hold three kinds t, p and m, read from the fields "<kind>t<n>" (type) and
        // "<kind>v<n>" (hex value). For example, pt2="jpg" with a valid pv2 yields the part named
        // "2.jpg".
        for (const char* kind : {"t", "p", "m"}) {
            std::string type = call.Form(std::string(kind) + "t" + std::to_string(n));
            std::string value = call.Form(std::string(kind) + "v" + std::to_string(n));
            // A kind with neither field is skipped. A value without a type is -1, and a type
            // without a value or with bad hex is -7.
            if (type.empty() && value.empty()) continue;
            if (type.empty()) return -1;
            auto bytes = HexDecode(value);
            if (value.empty() || !bytes) return -7;
            parts.emplace_back(std::to_string(n) + "." + type, *bytes);
        }
    }
    // -5 covers both no d1 at all and frames whose kinds were all empty. A non-empty parts list
    // matters, because sendMobile treats an empty summary as an unknown id.
    return frames == 0 || parts.empty() ? -5 : 0;
}

Answer SendMms(SandboxServer& sandbox, const Call& call) {
    auto account = detail::Authenticate(sandbox, kProvider, call.Form("id"), call.Form("pwd"), "");
    if (!account) return Text("-2");
    auto subject = HexDecode(call.Form("subject"));
    // The subject is hex like the parts, and it is checked before any part is read.
    if (!subject) return Text("-1");
    std::vector<std::pair<std::string, std::string>> parts;
    if (int code = Parts(call, parts); code != 0) return Text(std::to_string(code));
    // The new id is taken only after every check passes, so a failed upload consumes no id.
    std::string id = sandbox.NextId();
    // The summary and the subject are stored under the same id, which sendMobile then reads as
    // "Mms<id>" and "Subject<id>".
    sandbox.SetSetting(kProvider, "Mms" + id, detail::PackageSummary(parts));
    sandbox.SetSetting(kProvider, "Subject" + id, *subject);
    return Text(id);
}

Answer SendMobile(SandboxServer& sandbox, const Call& call) {
    auto account =
        detail::Authenticate(sandbox, kProvider, call.Query("id"), call.Query("pwd"), "");
    if (!account) return Text("-2");
    std::string mmsId = call.Query("mms_id");
    // Only decimal digits are allowed, which also keeps arbitrary text out of the setting names
    // built below.
    if (mmsId.empty() || mmsId.find_first_not_of("0123456789") != std::string::npos) {
        return Text("-5");
    }
    std::string summary = sandbox.Setting(kProvider, "Mms" + mmsId);
    // An empty summary means no upload was stored under this id.
    if (summary.empty()) return Text("-7");
    std::string yw = call.Query("yw");
    // yw is always required, but it is compared only when the account has a service id; -6 covers
    // both cases.
    if (yw.empty() || (!account->serviceId.empty() && yw != account->serviceId)) return Text("-6");
    if (!call.fault.refusal.empty()) return Text(call.fault.refusal);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Query("mobile"));
    // The journal text is the stored subject, and the MMS id is passed as the message id.
    submission.text = sandbox.Setting(kProvider, "Subject" + mmsId);
    submission.messageId = mmsId;
    if (submission.numbers.empty()) return Text("-9");
    // The limit of 100 is checked before Accept, so an oversized request costs nothing.
    if (submission.numbers.size() > 100) return Text("-10");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // LastPackage changes only on acceptance, and it holds the summary of the package just
            // sent.
            sandbox.SetSetting(kProvider, "LastPackage", summary);
            return Text(std::to_string(submission.numbers.size()));
        case SandboxServer::Outcome::NoBalance:
            return Text("-11");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return Text("-2");
}

}  // namespace

void AddHongshu(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "SmsBalanceServer", "POST", "/get_balance.do", false, SmsBalance});
    sandbox.AddRoute(
        {kProvider, "MmsBalanceServer", "POST", "/mmsServer2/queryBalance", false, MmsBalance});
    sandbox.AddRoute({kProvider, "SmsServer", "GET", "/sms_send2.do", false, SmsSend});
    sandbox.AddRoute({kProvider, "MmsServer", "POST", "/mmsServer/sendMms", false, SendMms});
    sandbox.AddRoute({kProvider, "MmsServer", "POST", "/mmsServer/sendMobile", false, SendMobile});
}

}  // namespace mervane::sandbox
