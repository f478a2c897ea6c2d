#pragma once

#include <filesystem>
#include <string>

#include "channels/mms_package.h"
#include "channels/soap_mms_web_interface_proxy.h"

namespace mervane {

class ProviderSettings;

// MMS channel 1: the Imobile platform through the SOAP service "MmsWebInterface". Packages go
// as the length-prefixed container; a call that cannot have reached the platform is tried
// three times in all.
class CImobileMMS {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kRetryPauseMs = 500;

    explicit CImobileMMS(const ProviderSettings& settings);

    void PrepareFolders(const std::filesystem::path& programFolder);
    bool UseProxy(const std::string& host, const std::string& port);
    // 1 document, 2 SMIL, 3 container, 4 container missing, 5 no memory, 6 the call failed
    // (three times, or once when the platform may have taken it), otherwise the platform's State (0
    // accepted, its id then in messageId, at most 63 bytes of a zeroed 64-byte buffer).
    int SubmitMMS(const std::string& documentPath, char* messageId);

    CMmsWebInterfaceT& Proxy() { return m_proxy; }
    MMSPackage& Package() { return m_package; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strCorpID;
    std::string m_strPrdID;
    std::string m_strMobiles;
    std::string m_strProxyHost;
    std::string m_strProxyPort;

private:
    CMmsWebInterfaceT m_proxy;
    MMSPackage m_package;
};

}  // namespace mervane
