/*
 * Simulates the Cellhttp SMS and MMS gateways. Balance answers an account's balance on both
 * servers. Submit authenticates an MMS document, checks its numbers and frames, and passes a
 * Submission to SandboxServer::Accept. Parsing rests on two helpers: Between pulls out the text
 * between two markers, and Parts walks each <par> frame and decodes its picture, text and sound.
 * On acceptance the decoded parts are summarised into the provider's LastPackage setting, and
 * every refusal is a <root> element built by Return.
 */
#include "common/digest.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"

// Cellhttp answers balances inside <RICHES> and takes the whole MMS as one XML document with
// the media inline (pictures and sounds base64, texts raw), so it is read by markers, not as XML.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CCellhttp";

// The provider's return codes.
constexpr int kAccepted = 0;
constexpr int kBadAccount = 2;
constexpr int kNoBalance = 3;
constexpr int kBadDocument = 4;

// The code and message are placed in the attributes of one <root> element. The whole document goes
// through detail::Utf8 before being answered as UTF-8 XML.
Answer Return(int code, const std::string& info) {
    return detail::TextAnswer(
        detail::Utf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root return=\"" +
                     std::to_string(code) + "\" info=\"" + info + "\"></root>"),
        "text/xml; charset=utf-8");
}

Answer Balance(SandboxServer& sandbox, const Call& call) {
    auto account =
        detail::Authenticate(sandbox, kProvider, call.Query("userid"), call.Query("password"), "");
    if (!account) return Return(kBadAccount, "用户名或密码错误");
    return detail::TextAnswer(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root return=\"0\">"
        "<RICHES>" +
            std::to_string(account->balance) + "</RICHES></root>",
        "text/xml; charset=utf-8");
}

// Returns the text after the first open at or past from, up to the next close, or empty when
// either marker is missing. When next is given, it receives the position just past close. For
// example, "<a>x</a>" with "<a>" and "</a>" gives "x" and sets next to 8.
std::string Between(const std::string& text, const std::string& open, const std::string& close,
                    std::size_t from = 0, std::size_t* next = nullptr) {
    std::size_t a = text.find(open, from);
    if (a == std::string::npos) return {};
    a += open.size();
    std::size_t b = text.find(close, a);
    if (b == std::string::npos) return {};
    if (next) *next = b + close.size();
    return text.substr(a, b - a);
}

// The value of attribute src="…" of the tag that starts at from.
std::string Src(const std::string& text, std::size_t from) {
    return Between(text, "src=\"", "\"", from);
}

// The parts of the <smilx> body, decoded; false when a part is broken.
bool Parts(const std::string& doc, std::vector<std::pair<std::string, std::string>>& parts,
           int& frames) {
    frames = 0;
    std::size_t body = doc.find("<body>");
    std::size_t end = doc.find("</body></smilx></root>");
    // A document without <body>, or without the exact closing sequence </body></smilx></root>,
    // counts as broken.
    if (body == std::string::npos || end == std::string::npos) return false;
    std::size_t at = body;
    while (true) {
        std::size_t par = doc.find("<par dur=\"", at);
        // Each search starts at the previous </par>, and only frames that start before the closing
        // sequence are counted.
        if (par == std::string::npos || par > end) break;
        std::size_t close = doc.find("</par>", par);
        if (close == std::string::npos) return false;
        ++frames;
        std::string frame = doc.substr(par, close - par);
        struct Kind {
            const char* open;
            const char* close;
            bool base64;
        };
        // Each frame contributes at most one picture, one text and one sound, the first of each
        // kind found. A frame holding none of them still counts as a frame.
        for (Kind kind : {Kind{"<img ", "</img>", true}, Kind{"<text ", "</text>", false},
                          Kind{"<audio ", "</audio>", true}}) {
            std::size_t tag = frame.find(kind.open);
            if (tag == std::string::npos) continue;
            std::size_t gt = frame.find('>', tag);
            std::size_t stop = frame.find(kind.close, tag);
            if (gt == std::string::npos || stop == std::string::npos) return false;
            std::string value = frame.substr(gt + 1, stop - gt - 1);
            if (kind.base64) {
                auto bytes = Base64Decode(value);
                if (!bytes) return false;
                value = *bytes;
            }
            // Each part is stored as its src name paired with its content, which is the decoded
            // bytes for pictures and sounds.
            parts.emplace_back(Src(frame, tag), value);
        }
        at = close;
    }
    return frames > 0;
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    // The body arrives as UTF-8 and is converted to GBK before any field is read. The credentials,
    // title and send time taken below are therefore GBK.
    std::string doc = gbk::FromUtf8(call.body);
    auto account = detail::Authenticate(sandbox, kProvider, Between(doc, "<userid>", "</userid>"),
                                        Between(doc, "<password>", "</password>"), "");
    if (!account) return Return(kBadAccount, "用户名或密码错误");
    if (!call.fault.refusal.empty()) {
        return Return(LeadingInt(call.fault.refusal), "拒绝发送");
    }
    std::vector<std::pair<std::string, std::string>> parts;
    int frames = 0;
    Submission submission;
    submission.numbers = SplitNumbers(Between(doc, "<numbers>", "</numbers>"));
    // A broken frame, no frames at all, or an empty number list all get the same refusal, and
    // nothing is accepted.
    if (!Parts(doc, parts, frames) || submission.numbers.empty()) {
        return Return(kBadDocument, "彩信内容格式错误");
    }
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.text = Between(doc, "<title>", "</title>");
    submission.sendTime = Between(doc, "<sendtime>", "</sendtime>");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            sandbox.SetSetting(kProvider, "LastPackage", detail::PackageSummary(parts));
            return Return(kAccepted, "提交成功");
        case SandboxServer::Outcome::NoBalance:
            return Return(kNoBalance, "余额不足");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return Return(kBadAccount, "用户名或密码错误");
}

}  // namespace

void AddCellhttp(SandboxServer& sandbox) {
    sandbox.AddRoute(
        {kProvider, "SmsServer", "POST", "/CASServer/SmsAPI/QueryUserInfo.jsp", false, Balance});
    sandbox.AddRoute(
        {kProvider, "MmsServer", "POST", "/MMSServer/SmsAPI/QueryUserInfo.jsp", false, Balance});
    sandbox.AddRoute(
        {kProvider, "MmsServer", "POST", "/MMSServer/SmsAPI/SendMMessage.jsp", false, Submit});
}

}  // namespace mervane::sandbox
