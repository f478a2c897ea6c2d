#pragma once

#include <string_view>

#include "channels/soap_proxy.h"

namespace mervane {

class ProviderSettings;

// The Md web service "MdWebService" (used by CMdMMS). The adapter sets the time-out per
// operation; it stays on the proxy for later calls.
class CMdWebServiceT : public SoapProxy {
public:
    static constexpr std::string_view kPath = "/webservice.asmx";
    static constexpr int kPort = 8060;

    // The registration details in wire order after sn and pwd.
    struct Registration {
        std::string province, city, trade, entname, linkman, phone, mobile, email, fax, address,
            postcode, sign;
    };

    CMdWebServiceT(std::string endpoint, std::string targetNamespace);
    // Endpoint from [CMdMMS] Server, namespace A.
    explicit CMdWebServiceT(const ProviderSettings& settings);

    SoapStatus balance(std::string_view sn, std::string_view pwd, std::string& result);
    SoapStatus mdSmsSend(std::string_view sn, std::string_view pwd, std::string_view mobile,
                         std::string_view content, std::string_view ext, std::string_view stime,
                         std::string_view rrid, std::string& result);
    SoapStatus mdMmsSend(std::string_view sn, std::string_view pwd, std::string_view title,
                         std::string_view mobile, std::string_view content, std::string_view stime,
                         std::string& result);
    SoapStatus mo(std::string_view sn, std::string_view pwd, std::string& result);
    SoapStatus Register(std::string_view sn, std::string_view pwd, const Registration& details,
                        std::string& result);
    SoapStatus UnRegister(std::string_view sn, std::string_view pwd, std::string& result);
};

}  // namespace mervane
