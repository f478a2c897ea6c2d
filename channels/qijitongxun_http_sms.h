#pragma once

#include <cstdint>
#include <string>

#include "channels/http_sms_exchange.h"
#include "channels/received_buffer.h"
#include "channels/report_record.h"

namespace mervane {

// SMS channel 13: XML bodies signed with a digest of the service code, the password and the
// time; also fetches replies and delivery reports.
class CQijitongxunhttpSMS {
public:
    explicit CQijitongxunhttpSMS(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    // 1000 accepted (sequence id in messageId); another provider code as it is; 102 no
    // <ErrorCode>; 101 bad status; 100 no answer. The send time is ignored.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[20],
                  const std::string& unused, const std::string& extensionCode);
    void FetchReplies(ReceivedBuffer& buffer);
    // Fills at most capacity records (the callers pass at least 100); returns how many.
    int FetchReports(ReportRecord* records, int capacity);

    // The 16 characters 8..23 of the lower-case MD5 over the service code, nine zero bytes,
    // the password and the time "%m%d%H%M%S".
    static std::string Digest(const std::string& serviceId, const std::string& password,
                              const std::string& time10);

    HttpSmsExchange& Exchange() { return m_exchange; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strServiceId;  // "ServiceCode"

private:
    // The answer of the deliver operation for type 0 (replies) or 1 (reports).
    HttpSmsExchange::Result Deliver(int type);

    HttpSmsExchange m_exchange;
};

}  // namespace mervane
