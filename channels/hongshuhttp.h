#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "channels/http_sms_exchange.h"
#include "channels/mms_package.h"

namespace mervane {

// SMS channel 5 and MMS channel 5. An MMS goes in two steps: the upload answers an MMS id, then
// the numbers are submitted against that id, at most 100 per request.
class CHongshuhttp {
public:
    static constexpr std::size_t kMaxMediaBytes = 104448;

    explicit CHongshuhttp(ProviderSettings settings);

    bool GetSMSBalance(std::int64_t& count);
    bool GetMMSBalance(std::int64_t& count);
    // 1 accepted, 99 refused, 98 bad status, 97 no answer, or the provider's error code.
    // The send time is not transmitted.
    int SubmitSMS(const std::string& sendTime, const std::string& text,
                  const std::string& extensionCode);
    // 0 uploaded (mmsId set), 1 failure (errorText set; "网络错误！" also when the answer is no
    // number). The send time is not transmitted.
    int UploadMMS(const std::string& documentPath, const std::string& sendTime, std::string& mmsId,
                  std::string& errorText);
    // 0 accepted, 1 refused (errorText set; an unknown code leaves it as it was).
    int SubmitMMSNumbers(const std::string& mmsId, std::string& errorText);
    void PrepareFolders(const std::filesystem::path& programFolder);

    HttpSmsExchange& Exchange() { return m_exchange; }
    const MMSPackage& Package() const { return m_package; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strServiceId;  // "corp_service", "yw"
    std::string m_strMobiles;    // "mobile"

private:
    HttpSmsExchange m_exchange;
    MMSPackage m_package;
};

}  // namespace mervane
