/*
 * Implements SMS channel 14 through HttpSmsExchange. Both requests send the account and the
 * password's lower-case MD5 hex. The balance is read from the text after an "ok:sms:" marker. A
 * submit answer is sorted into ok, error or fail by searching for those prefixes in that order,
 * and the id or reason lands in messageId.
 */
#include "channels/yilixiongfeng_sms.h"

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// Settings section that holds the Server value.
constexpr const char* kSection = "CYilixiongfengSMS";

// The provider's failure codes that name a reason the user can act on.
std::string FailReason(std::string_view code) {
    struct Reason {
        const char* code;
        const char* text;
    };
    // The provider's codes mapped to display text; the text is returned as it stands.
    static const Reason kReasons[] = {
        {"001", "没有可用通道！"},
        {"002", "余额不足！"},
        {"998", "无法区分号码的运营商！"},
        {"999", "系统错误！"},
    };
    for (const auto& reason : kReasons) {
        // Matching ignores ASCII case.
        if (gbk::EqualsNoCaseAscii(code, reason.code)) return reason.text;
    }
    // Unknown codes are passed through unchanged, so the caller still sees the raw code.
    return std::string(code);
}

}  // namespace

CYilixiongfengSMS::CYilixiongfengSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

bool CYilixiongfengSMS::GetSMSBalance(std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
                        "/qxt/surplus?user=" + PercentEncodeAll(m_strAccount) +
                            "&password=" + ToLowerHex(Md5Hex(m_strPassword)),
                        {}, {}, HttpSmsExchange::Read::Text);
    // A transport failure and an answer without the marker both return false, leaving count
    // unchanged.
    if (!result.Ok()) return false;
    constexpr std::string_view kOk = "ok:sms:";
    int at = answer::Find(result.answer, kOk);
    if (at < 0) return false;
    // Reading starts right after the seven-byte marker.
    count = answer::ReadBalance(std::string_view(result.answer).substr(at + kOk.size()));
    return true;
}

int CYilixiongfengSMS::SubmitSMS(const std::string&, const std::string& text, char (&messageId)[64],
                                 const std::string&, const std::string& extensionCode) {
    // The data rides in the query of a POST with no body; the send time is dropped.
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
        "/qxt/smssendernew?user=" + PercentEncodeAll(m_strAccount) +
            "&password=" + ToLowerHex(Md5Hex(m_strPassword)) +
            "&tele=" + PercentEncodeAll(m_strMobiles) + "&msg=" + PercentEncodeAll(text) +
            "&extno=" + PercentEncodeAll(extensionCode) + "&type=2&addseqno=",
        {}, {"Content-Type: application/xml"}, HttpSmsExchange::Read::Text);
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::string_view answerText = result.answer;
    // "ok:" is tested first, so an answer containing both "ok:" and "error:" counts as accepted.
    // For "ok:123:x" the id is "123".
    if (int ok = answer::Find(answerText, "ok:"); ok >= 0) {
        auto id = answer::FindBetween(answerText, "ok:", ":", static_cast<std::size_t>(ok));
        if (!id) return 104;
        http_sms::CopyId(messageId, 63, id->value);
        return 1000;
    }
    if (int error = answer::Find(answerText, "error:"); error >= 0) {
        // The offset 6 skips "error:", and everything after it becomes the reason.
        http_sms::CopyId(messageId, 63, answerText.substr(error + 6));
        return 1001;
    }
    int fail = answer::Find(answerText, "fail:");
    if (fail < 0) return 102;
    // For "fail:002:" the code "002" is mapped to its reason text; without a closing ':' the
    // result is 103.
    auto code = answer::FindBetween(answerText, "fail:", ":", static_cast<std::size_t>(fail));
    if (!code) return 103;
    http_sms::CopyId(messageId, 63, FailReason(code->value));
    return 1001;
}

}  // namespace mervane
