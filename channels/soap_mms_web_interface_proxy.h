#pragma once

#include <string_view>

#include "channels/soap_proxy.h"

namespace mervane {

class ProviderSettings;

// The Imobile MMS web service "MmsWebInterface" (used by CImobileMMS).
class CMmsWebInterfaceT : public SoapProxy {
public:
    static constexpr std::string_view kPath = "/submitdata/MmsWebInterface.asmx";
    static constexpr int kPort = 6003;

    CMmsWebInterfaceT(std::string endpoint, std::string targetNamespace);
    // Endpoint from [CImobileMMS] Server, namespace B.
    explicit CMmsWebInterfaceT(const ProviderSettings& settings);

    SoapStatus SubmitMms(std::string_view UserID, std::string_view Password,
                         std::string_view CorpID, std::string_view PrdID, std::string_view DstID,
                         std::string_view MmsSubject, std::string_view TmsBuffer,
                         CSubmitState& result);
};

}  // namespace mervane
