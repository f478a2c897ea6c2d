#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"

namespace mervane {

// SMS channel 14: the password goes out as its lower-case MD5, the text fully
// percent-encoded; answers "ok:", "error:" or "fail:" text.
class CYilixiongfengSMS {
public:
    explicit CYilixiongfengSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // 1000 accepted (id in messageId); 1001 refused with the reason in messageId; 102 no
    // known answer; 103 "fail:" without its closing ':'; 104 "ok:" without an id; 101 bad
    // status; 100 no answer. The send time is not transmitted.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[64],
                  const std::string& unused, const std::string& extensionCode);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;

private:
    HttpSmsExchange m_exchange;
};

}  // namespace mervane
