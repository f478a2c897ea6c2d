#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 3: query-string GETs, answers a number with the message id after a ':'.
class CTengmediahttpSMS {
public:
    explicit CTengmediahttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // Result: the answer read as a number (text after the first ':' in messageId); 101 bad
    // status; 100 no answer.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[64],
                  const std::string& unused, const std::string& extensionCode);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "CORPID"

private:
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
