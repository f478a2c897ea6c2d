#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 7: one server for the balance, another for submissions; both requests carry
// the application key of providers.ini. Answers are JSON-like text, scraped by markers.
class CZhongshanghttpSMS {
public:
    explicit CZhongshanghttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // 1 accepted (send id in messageId); 102 refused (the provider's "msg" in errorText when
    // it gives one); 101 bad status and 100 no answer, both with errorText "网络错误！".
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[64],
                  const std::string& unused1, const std::string& unused2, std::string& errorText);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "product_id" / "productNo"

private:
    ProviderSettings m_settings;
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
