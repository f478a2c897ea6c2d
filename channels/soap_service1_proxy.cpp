/*
 * Implements the Imobile SMS "Service1" operations. Each method sends its text parameters through
 * SoapProxy, then reads a record from the stored outcome. A submit reads CSubmitState and the
 * remaining-count query reads CRemain. Any State, Remain or Reserve field must parse as xsd:int,
 * or the call reports a read failure.
 */
#include "channels/soap_service1_proxy.h"

#include "channels/provider_settings.h"

namespace mervane {

namespace {

SoapParam Text(const char* name, std::string_view value) {
    return SoapParam::String(name, std::string(value));
}

}  // namespace

CService1T::CService1T(std::string endpoint, std::string targetNamespace)
    : SoapProxy(std::move(endpoint), std::move(targetNamespace)) {}

// Reads the [CImobileSMS] Server value, appends kPath, uses namespace A and adopts the settings'
// HTTP proxy.
CService1T::CService1T(const ProviderSettings& settings)
    : SoapProxy(settings.Server("CImobileSMS", "Server") + std::string(kPath),
                settings.NamespaceA(), settings) {}

SoapStatus CService1T::g_Submit(std::string_view sname, std::string_view spwd,
                                std::string_view scorpid, std::string_view sprdid,
                                std::string_view sdst, std::string_view smsg,
                                CSubmitState& result) {
    // All six fields go out as non-nil strings, even when empty.
    Invoke("g_Submit", {Text("sname", sname), Text("spwd", spwd), Text("scorpid", scorpid),
                        Text("sprdid", sprdid), Text("sdst", sdst), Text("smsg", smsg)});
    return ReadSubmitState(result);
}

SoapStatus CService1T::Sm_GetRemain(std::string_view sname, std::string_view spwd,
                                    std::string_view scorpid, std::string_view sprdid,
                                    CRemain& result) {
    Invoke("Sm_GetRemain", {Text("sname", sname), Text("spwd", spwd), Text("scorpid", scorpid),
                            Text("sprdid", sprdid)});
    // Missing State or Remain fields leave zero in the record rather than failing.
    return ReadRemain(result);
}

}  // namespace mervane
