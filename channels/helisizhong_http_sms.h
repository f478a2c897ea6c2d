#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 10: a web service reached with plain GETs, the text as percent-encoded UTF-8.
class CHelisizhonghttpSMS {
public:
    explicit CHelisizhonghttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // Result: the provider's state (1 accepted, the id written in decimal into messageId;
    // -13 with the refused numbers in failedNumbers), 102 no state, 103 accepted without an
    // id, 101 bad status, 100 no answer. m_strMobiles is left joined by ';'.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[20],
                  const std::string& unused1, const std::string& unused2,
                  std::string& failedNumbers);

    // Seconds from 1970-01-01 00:00:00 to the send time taken as a wall-clock time; "0" when
    // the send time is empty (or not a real time).
    static std::string WireTimestamp(const std::string& sendTime);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "Id"

private:
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
