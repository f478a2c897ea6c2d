#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 12: both requests are POSTs without a body, answers "key=value" text.
class CBojinkejiSMS {
public:
    explicit CBojinkejiSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // 0 accepted (20 bytes of the sequence id in messageId); -1 on every failure, bad status
    // and no answer included; a refusal the provider numbers after "return=" gives that number.
    // The send time is ignored.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[20],
                  const std::string& unused1, const std::string& unused2);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;

private:
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
