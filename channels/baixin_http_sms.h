#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 8: query-string requests, answers that are a bare number.
class CBaixinhttpSMS {
public:
    explicit CBaixinhttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // Result: the provider's number (0 is reported as 1), 101 bad status, 100 no answer.
    // The send time is not transmitted; the two further texts are not used by this provider.
    int SubmitSMS(const std::string& sendTime, const std::string& text, const std::string& unused1,
                  const std::string& unused2);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "Channel"

private:
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
