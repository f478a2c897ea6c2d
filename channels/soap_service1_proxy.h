#pragma once

#include <string_view>

#include "channels/soap_proxy.h"

namespace mervane {

class ProviderSettings;

// The Imobile SMS web service "Service1" (used by CImobileSMS).
class CService1T : public SoapProxy {
public:
    static constexpr std::string_view kPath = "/submitdata/Service.asmx";
    static constexpr int kPort = 6003;

    CService1T(std::string endpoint, std::string targetNamespace);
    // Endpoint from [CImobileSMS] Server, namespace A.
    explicit CService1T(const ProviderSettings& settings);

    SoapStatus g_Submit(std::string_view sname, std::string_view spwd, std::string_view scorpid,
                        std::string_view sprdid, std::string_view sdst, std::string_view smsg,
                        CSubmitState& result);
    SoapStatus Sm_GetRemain(std::string_view sname, std::string_view spwd, std::string_view scorpid,
                            std::string_view sprdid, CRemain& result);
};

}  // namespace mervane
