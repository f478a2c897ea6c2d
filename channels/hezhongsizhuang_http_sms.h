#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"
#include "channels/received_buffer.h"

namespace mervane {

// SMS channel 9: form posts to one of three servers chosen by the account name; answers in a
// <returnsms> element. Also fetches replies.
class CHezhongsizhuanghttpSMS {
public:
    explicit CHezhongsizhuanghttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // 0 accepted (task id in messageId); -1 refused (the provider's message in errorText) or
    // answer not understood; 101 bad status; 100 no answer. errorText is "网络错误！" until the
    // provider says otherwise.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[20],
                  const std::string& unused1, const std::string& unused2, std::string& errorText);
    // Appends the waiting replies to the buffer, up to its capacity.
    void FetchReplies(ReceivedBuffer& buffer);

    // "Server1" for "kpz-" accounts, "Server2" for "kpz1-", "Server3" for all others.
    static const char* ServerKeyFor(const std::string& account);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "userid"

private:
    std::string Base() const;
    std::string Credentials() const;

    HttpSmsExchange m_exchange;
};

}  // namespace mervane
