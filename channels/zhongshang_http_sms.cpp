/*
 * Implements SMS channel 15 against a JSON-style API through HttpSmsExchange. The balance query
 * and the send use separate servers and encodings, and both take an AppKey from the settings
 * section. Balance is read after a GBK marker. A submit counts as successful when it finds
 * "success":true, and otherwise it copies the "msg" text into errorText.
 */
#include "channels/zhongshang_http_sms.h"

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/timestamp.h"

namespace mervane {

namespace {
// Settings section for BalanceServer, SendServer and AppKey.
constexpr const char* kSection = "CZhongshanghttpSMS";
}

CZhongshanghttpSMS::CZhongshanghttpSMS(ProviderSettings settings)
    : m_settings(settings), m_exchange(std::move(settings)) {}

bool CZhongshanghttpSMS::GetSMSBalance(std::int64_t& count) {
    // The balance query asks for UTF-8, while the send below asks for gb2312.
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "BalanceServer"),
                        "/sms/api?ec_method=ec.sms.seebalance&ec_app_key=" +
                            PercentEncodeAll(m_settings.Text(kSection, "AppKey")) +
                            "&encoding=utf-8&ec_password=" + PercentEncodeAll(m_strPassword) +
                            "&ec_user_id=" + PercentEncodeAll(m_strAccount) +
                            "&productNo=" + PercentEncodeAll(m_strServiceId),
                        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    constexpr std::string_view kMarker = "余额还剩";  // four characters, eight GBK bytes
    int at = answer::Find(result.answer, kMarker);
    if (at < 0) return false;
    std::int64_t value = answer::ReadBalance(std::string_view(result.answer).substr(at + 8));
    // A negative reading is reported as failure, with count set to zero rather than left
    // unchanged.
    if (value < 0) {
        count = 0;
        return false;
    }
    count = value;
    return true;
}

int CZhongshanghttpSMS::SubmitSMS(const std::string& sendTime, const std::string& text,
                                  char (&messageId)[64], const std::string&, const std::string&,
                                  std::string& errorText) {
    // Only the recipients go in the form-encoded body; every other field, the send time included,
    // is in the query.
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "SendServer"),
        "/smsgbk/api?ec_method=ec.sms.send&ec_app_key=" +
            PercentEncodeAll(m_settings.Text(kSection, "AppKey")) +
            "&ec_client_ip=&encoding=gb2312&ec_user_id=" + PercentEncodeAll(m_strAccount) +
            "&ec_password=" + PercentEncodeAll(m_strPassword) + "&link_id=1&content=" +
            PercentEncodeAll(text) + "&product_id=" + PercentEncodeAll(m_strServiceId) +
            "&sendtime=" + PercentEncodeAll(timestamp::FormatWireTime(sendTime)),
        "phone=" + PercentEncodeAll(m_strMobiles),
        {"Content-Type: application/x-www-form-urlencoded"}, HttpSmsExchange::Read::Bytes);
    // Both transport outcomes set the same network error text and differ only in the code.
    if (result.kind != HttpSmsExchange::Result::Kind::Ok) {
        errorText = http_sms::kNetworkError;
        return result.kind == HttpSmsExchange::Result::Kind::Failed ? 100 : 101;
    }
    std::string_view answerText = result.answer;
    // Success returns 1 even when no sendId is found, in which case messageId is left unchanged.
    if (answer::Find(answerText, "\"success\":true") >= 0) {
        constexpr std::string_view kSendId = "\"sendId\":";
        int at = answer::Find(answerText, kSendId);
        if (at >= 0) {
            // RunToEnd takes the id up to the end of the answer when sendId is the last field and
            // has no trailing comma.
            auto id = answer::FindBetween(answerText, kSendId, ",", static_cast<std::size_t>(at),
                                          answer::MissingClose::RunToEnd);
            if (id) http_sms::CopyId(messageId, 63, id->value);
        }
        return 1;
    }
    constexpr std::string_view kMsg = "\"msg\":";
    int at = answer::Find(answerText, kMsg);
    if (at >= 0) {
        // The message is the first quoted string after the "msg": key.
        auto message = answer::FindBetween(answerText, "\"", "\"", at + kMsg.size());
        if (message) errorText = std::string(message->value);
    }
    // 102 is returned whether or not a message was found; errorText is left unchanged when none is
    // found.
    return 102;
}

}  // namespace mervane
