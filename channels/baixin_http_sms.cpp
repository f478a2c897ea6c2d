/*
 * Adapter for SMS channel 8, built on HttpSmsExchange. The balance is a GET carrying the account,
 * password and channel in the query string, and http_sms::ReadCountAnswer reads the answer. A send
 * POSTs the numbers as a form body, with the content and credentials percent-encoded in the query
 * string. It then maps the bare-number answer to a result code.
 */
#include "channels/baixin_http_sms.h"

#include "channels/answer_text.h"
#include "common/digest.h"

namespace mervane {

namespace {
// The settings section whose "Server" key gives the host for both calls.
constexpr const char* kSection = "CBaixinhttpSMS";
// An answer that is not a number: the provider's word is unknown. The provider's own 0 is
// reported as 1, so 0 is never one of its codes.
constexpr int kUnreadAnswer = 0;
}  // namespace

CBaixinhttpSMS::CBaixinhttpSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

bool CBaixinhttpSMS::GetSMSBalance(std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
                        "/GetBalance.asp?Account=" + PercentEncodeAll(m_strAccount) +
                            "&Password=" + PercentEncodeAll(m_strPassword) +
                            "&Channel=" + PercentEncodeAll(m_strServiceId),
                        {}, {}, HttpSmsExchange::Read::Text);
    return http_sms::ReadCountAnswer(result, count);
}

int CBaixinhttpSMS::SubmitSMS(const std::string&, const std::string& text, const std::string&,
                              const std::string&) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
        "/SendSms.asp?Account=" + PercentEncodeAll(m_strAccount) +
            "&Password=" + PercentEncodeAll(m_strPassword) + "&Content=" + PercentEncodeAll(text) +
            "&Channel=" + PercentEncodeAll(m_strServiceId),
        "Phones=" + PercentEncodeAll(m_strMobiles),
        {"Content-Type: application/x-www-form-urlencoded"}, HttpSmsExchange::Read::Bytes);
    // Transport outcomes are settled before the answer is read: 100 when nothing came back, 101
    // for a bad status.
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::optional<int> code = answer::LeadingNumber(result.answer);
    if (!code) return kUnreadAnswer;
    // "0" gives 1 and "-2" gives -2. Text such as "OK" stops at the check above with 0. The
    // provider's 1 and its 0 both come out as 1.
    return *code == 0 ? 1 : *code;
}

}  // namespace mervane
