/*
 * Implements SMS channel 3 as two HTTP GETs through HttpSmsExchange. Both requests put the
 * credentials, held in the public members, into a percent-encoded query string. The balance answer
 * is read as a count. The submit answer is read as a leading number plus an id after the first
 * ':'.
 */
#include "channels/tengmedia_http_sms.h"

#include "common/digest.h"
#include "common/numbers.h"
#include "common/timestamp.h"

namespace mervane {

namespace {
// Settings section that holds the Server value.
constexpr const char* kSection = "CTengmediahttpSMS";
}

CTengmediahttpSMS::CTengmediahttpSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

bool CTengmediahttpSMS::GetSMSBalance(std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
                        "/Balance.asp?CORPID=" + PercentEncodeAll(m_strServiceId) +
                            "&USERNAME=" + PercentEncodeAll(m_strAccount) +
                            "&PASSWORD=" + PercentEncodeAll(m_strPassword),
                        {}, {}, HttpSmsExchange::Read::Text);
    // All interpretation of the balance answer, success included, is left to ReadCountAnswer.
    return http_sms::ReadCountAnswer(result, count);
}

int CTengmediahttpSMS::SubmitSMS(const std::string& sendTime, const std::string& text,
                                 char (&messageId)[64], const std::string&,
                                 const std::string& extensionCode) {
    // Everything travels in the query, with no body; the send time is reformatted for the wire
    // before it is encoded.
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
        "/?CORPID=" + PercentEncodeAll(m_strServiceId) + "&USERNAME=" +
            PercentEncodeAll(m_strAccount) + "&PASSWORD=" + PercentEncodeAll(m_strPassword) +
            "&EXTNO=" + PercentEncodeAll(extensionCode) +
            "&MOBILE=" + PercentEncodeAll(m_strMobiles) + "&CONTENT=" + PercentEncodeAll(text) +
            "&sendtime=" + PercentEncodeAll(timestamp::FormatWireTime(sendTime)),
        {}, {}, HttpSmsExchange::Read::Bytes);
    // Transport failures are checked first, so the answer is parsed only for the other result
    // kinds.
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::string_view answerText = result.answer;
    // Only the first ':' matters. For example, "0:ab:cd" copies "ab:cd" into messageId, which is
    // capped at 63 characters for the 64-byte buffer.
    std::size_t colon = answerText.find(':');
    if (colon != std::string_view::npos)
        http_sms::CopyId(messageId, 63, answerText.substr(colon + 1));
    // The return is the leading number of the whole answer, whether or not an id was found.
    return LeadingInt(answerText);
}

}  // namespace mervane
