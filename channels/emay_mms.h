#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "channels/mms_package.h"
#include "channels/soap_mms_proxy.h"

namespace mervane {

class ProviderSettings;

// MMS channel 0: the Emay MMS platform through the SOAP service "MMS". Packages go as the
// ZIP of the snapshot; every submission that reaches the platform leaves a log file.
class CEmayMMS {
public:
    explicit CEmayMMS(const ProviderSettings& settings);

    // Working folders under the program folder; the proxy when a proxy host is set.
    void PrepareFolders(const std::filesystem::path& programFolder);
    bool UseProxy(const std::string& host, const std::string& port);
    // sendType: 1 gateway, 2 point card. A -1 answer is FALSE and leaves -1 in count.
    bool GetMMSBalance(int sendType, std::int64_t& count);
    // 0 accepted, 1 document, 2 SMIL, 3 ZIP, 4 ZIP missing, 5 no memory, 6 call failed,
    // 7 refused (logged), 8 refused (log not written), 9 a resource file too large.
    int SubmitMMS(int sendType, const std::string& documentPath, const std::string& sendTime);

    CMMST& Proxy() { return m_proxy; }
    MMSPackage& Package() { return m_package; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::int32_t m_nMobileCount = 0;
    std::string m_strProxyHost;
    std::string m_strProxyPort;

private:
    CMMST m_proxy;
    MMSPackage m_package;
};

}  // namespace mervane
