#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "channels/http_sms_exchange.h"
#include "channels/mms_package.h"
#include "channels/received_buffer.h"

namespace mervane {

// SMS channel 2 and MMS channel 2: SMS by query strings on port 9000 or 9002, MMS, its balance
// and the replies as small XML documents on the MMS service.
class CGdhttpSMS {
public:
    explicit CGdhttpSMS(ProviderSettings settings);

    // Tries the other SMS port once when the first answer is negative.
    bool GetSMSBalance(std::int64_t& count);
    // 0 accepted (id in messageId); -1 failure; the provider's code 2 or above 3.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char (&messageId)[20],
                  const std::string& validTime, const std::string& extensionCode);
    bool GetMMSBalance(std::int64_t& count);
    // The provider's code (0 accepted) with its detail in errorText, or 1 with an error text.
    int SubmitMMS(const std::string& documentPath, const std::string& extensionCode,
                  char (&messageId)[20], std::string& errorText);
    bool FetchReplies(ReceivedBuffer& buffer);
    void PrepareFolders(const std::filesystem::path& programFolder);

    // Upper-case MD5 of the MMS account followed by the MMS password.
    static std::string MmsPasswordDigest(const std::string& account, const std::string& password);
    // Local time "%Y%m%d%H%M%S" and six random digits.
    static std::string SequenceNumber();

    HttpSmsExchange& Exchange() { return m_exchange; }
    const MMSPackage& Package() const { return m_package; }

    std::string m_strSmsAccount;   // "OperID"
    std::string m_strSmsPassword;  // "OperPass"
    std::string m_strSmsPort = "9000";
    std::string m_strMmsAccount;   // "<username>"
    std::string m_strMmsPassword;  // digested into "<password>"
    std::string m_strMobiles;      // "DesMobile" / "<mobiles>"

private:
    std::string SmsServer() const;
    HttpSmsExchange::Result MmsPost(const char* path, const std::string& body, bool formType);

    HttpSmsExchange m_exchange;
    MMSPackage m_package;
};

}  // namespace mervane
