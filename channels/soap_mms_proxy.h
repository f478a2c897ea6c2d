/*
 * Declares the client for the Emay "MMS" service, whose path and default port are fixed here. Both
 * constructors hand SoapProxy an endpoint and a namespace, and each operation returns a
 * SoapStatus. The typed answer is written only on success.
 */
#pragma once

#include <string_view>

#include "channels/soap_proxy.h"

namespace mervane {

class ProviderSettings;

// The Emay web service "MMS" (used by CEmayMMS).
class CMMST : public SoapProxy {
public:
    // The path is appended to the configured server value to form the endpoint.
    static constexpr std::string_view kPath = "/MMSCenterInterface/MMS.asmx";
    static constexpr int kPort = 80;

    // Takes a full endpoint and namespace as given and follows no proxy settings.
    CMMST(std::string endpoint, std::string targetNamespace);
    // Endpoint from [CEmayMMS] Server, namespace A.
    explicit CMMST(const ProviderSettings& settings);

    SoapStatus GetMMSCount(std::string_view userName, std::string_view password, int sendType,
                           std::int64_t& result);
    SoapStatus SendMMS(std::string_view userName, std::string_view password, std::string_view title,
                       std::string_view userNumbers, std::string_view mmsContent, int sendType,
                       std::string& result);
    SoapStatus SendMMSEx(std::string_view userName, std::string_view password,
                         std::string_view title, std::string_view userNumbers,
                         std::string_view mmsContent, std::string_view sendtime, int sendType,
                         std::string& result);
};

}  // namespace mervane
