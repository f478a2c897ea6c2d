#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "channels/http_sms_exchange.h"
#include "channels/mms_package.h"

namespace mervane {

// MMS channel 6 and the balance of SMS channel 6: one XML document carries the whole
// presentation, pictures and sounds inline as base64.
class CCellhttp {
public:
    // A picture or sound must fit the provider's working buffer.
    static constexpr std::size_t kMaxMediaBytes = 104448;

    explicit CCellhttp(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    bool GetMMSBalance(std::int64_t& count);
    // 0 accepted; 1 failure before or at the transport (errorText set); any other value is the
    // provider's return code with its message in errorText.
    int SubmitMMS(const std::string& documentPath, const std::string& sendTime,
                  std::string& errorText);
    void PrepareFolders(const std::filesystem::path& programFolder);

    HttpSmsExchange& Exchange() { return m_exchange; }
    const MMSPackage& Package() const { return m_package; }

    std::string m_strAccount;   // "userid"
    std::string m_strPassword;  // "password"
    std::string m_strMobiles;   // "<numbers>"

private:
    bool Balance(const char* server, const char* path, std::int64_t& count);

    HttpSmsExchange m_exchange;
    MMSPackage m_package;
};

}  // namespace mervane
