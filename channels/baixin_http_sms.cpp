#include "channels/baixin_http_sms.h"

#include "common/numbers.h"

namespace mervane {

namespace {
constexpr const char* kSection = "CBaixinhttpSMS";
}

CBaixinhttpSMS::CBaixinhttpSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

bool CBaixinhttpSMS::GetSMSBalance(std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
                        "/GetBalance.asp?Account=" + m_strAccount + "&Password=" + m_strPassword +
                            "&Channel=" + m_strServiceId,
                        {}, {}, HttpSmsExchange::Read::Text);
    return http_sms::ReadCountAnswer(result, count);
}

int CBaixinhttpSMS::SubmitSMS(const std::string&, const std::string& text, const std::string&,
                              const std::string&) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
        "/SendSms.asp?Account=" + m_strAccount + "&Password=" + m_strPassword + "&Content=" + text +
            "&Channel=" + m_strServiceId,
        "Phones=" + m_strMobiles, {"Content-Type: application/x-www-form-urlencoded"},
        HttpSmsExchange::Read::Bytes);
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    int code = LeadingInt(result.answer);
    return code == 0 ? 1 : code;
}

}  // namespace mervane
