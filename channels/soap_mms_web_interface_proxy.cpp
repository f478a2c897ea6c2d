/*
 * Implements SubmitMms for the Imobile MMS service. It sends six text fields and one byte field
 * through SoapProxy, then reads the CSubmitState record from the stored outcome. That record's
 * State and Reserve must parse as xsd:int.
 */
#include "channels/soap_mms_web_interface_proxy.h"

#include "channels/provider_settings.h"

namespace mervane {

CMmsWebInterfaceT::CMmsWebInterfaceT(std::string endpoint, std::string targetNamespace)
    : SoapProxy(std::move(endpoint), std::move(targetNamespace)) {}

// Differs from the other proxies in using namespace B rather than namespace A.
CMmsWebInterfaceT::CMmsWebInterfaceT(const ProviderSettings& settings)
    : SoapProxy(settings.Server("CImobileMMS", "Server") + std::string(kPath),
                settings.NamespaceB(), settings) {}

SoapStatus CMmsWebInterfaceT::SubmitMms(std::string_view UserID, std::string_view Password,
                                        std::string_view CorpID, std::string_view PrdID,
                                        std::string_view DstID, std::string_view MmsSubject,
                                        std::string_view TmsBuffer, CSubmitState& result) {
    // TmsBuffer is the only parameter sent as base64 bytes. The strings are copied from the views
    // because SoapParam holds its own text.
    Invoke("SubmitMms", {SoapParam::String("UserID", std::string(UserID)),
                         SoapParam::String("Password", std::string(Password)),
                         SoapParam::String("CorpID", std::string(CorpID)),
                         SoapParam::String("PrdID", std::string(PrdID)),
                         SoapParam::String("DstID", std::string(DstID)),
                         SoapParam::String("MmsSubject", std::string(MmsSubject)),
                         SoapParam::Bytes("TmsBuffer", TmsBuffer)});
    // If State or Reserve does not parse, result keeps its previous contents and the status is a
    // read failure.
    return ReadSubmitState(result);
}

}  // namespace mervane
