/*
 * Implements each MdWebService operation as one SOAP call. A method packs its arguments as string
 * parameters in the service's wire order, and Invoke sends them through the shared SoapProxy
 * client and stores the outcome. ReadString then turns that stored outcome into the method's
 * status and result text. All calls share one client, so a time-out or HTTP proxy set earlier
 * applies to every later operation.
 */
#include "channels/soap_md_web_service_proxy.h"

#include "channels/provider_settings.h"

namespace mervane {

namespace {

// Always supplies a value, so the parameter is never the nil form that SoapParam::Null builds; an
// empty view goes out as an empty string.
SoapParam Text(const char* name, std::string_view value) {
    return SoapParam::String(name, std::string(value));
}

}  // namespace

CMdWebServiceT::CMdWebServiceT(std::string endpoint, std::string targetNamespace)
    : SoapProxy(std::move(endpoint), std::move(targetNamespace)) {}

// The endpoint is the [CMdMMS] Server value with kPath appended, and the three-argument base
// constructor also adopts the settings' HTTP proxy.
CMdWebServiceT::CMdWebServiceT(const ProviderSettings& settings)
    : SoapProxy(settings.Server("CMdMMS", "Server") + std::string(kPath), settings.NamespaceA(),
                settings) {}

SoapStatus CMdWebServiceT::balance(std::string_view sn, std::string_view pwd, std::string& result) {
    Invoke("balance", {Text("sn", sn), Text("pwd", pwd)});
    // Must follow its own Invoke directly, because the next Invoke replaces the stored outcome
    // that ReadString reads.
    return ReadString(result);
}

SoapStatus CMdWebServiceT::mdSmsSend(std::string_view sn, std::string_view pwd,
                                     std::string_view mobile, std::string_view content,
                                     std::string_view ext, std::string_view stime,
                                     std::string_view rrid, std::string& result) {
    Invoke("mdSmsSend",
           {Text("sn", sn), Text("pwd", pwd), Text("mobile", mobile), Text("content", content),
            Text("ext", ext), Text("stime", stime), Text("rrid", rrid)});
    return ReadString(result);
}

SoapStatus CMdWebServiceT::mdMmsSend(std::string_view sn, std::string_view pwd,
                                     std::string_view title, std::string_view mobile,
                                     std::string_view content, std::string_view stime,
                                     std::string& result) {
    Invoke("mdMmsSend", {Text("sn", sn), Text("pwd", pwd), Text("title", title),
                         Text("mobile", mobile), Text("content", content), Text("stime", stime)});
    return ReadString(result);
}

SoapStatus CMdWebServiceT::mo(std::string_view sn, std::string_view pwd, std::string& result) {
    Invoke("mo", {Text("sn", sn), Text("pwd", pwd)});
    return ReadString(result);
}

SoapStatus CMdWebServiceT::Register(std::string_view sn, std::string_view pwd,
                                    const Registration& d, std::string& result) {
    // Each element is named explicitly, so the member order of Registration does not matter, but
    // the order of this list is the order on the wire.
    Invoke("Register",
           {Text("sn", sn), Text("pwd", pwd), Text("province", d.province), Text("city", d.city),
            Text("trade", d.trade), Text("entname", d.entname), Text("linkman", d.linkman),
            Text("phone", d.phone), Text("mobile", d.mobile), Text("email", d.email),
            Text("fax", d.fax), Text("address", d.address), Text("postcode", d.postcode),
            Text("sign", d.sign)});
    return ReadString(result);
}

SoapStatus CMdWebServiceT::UnRegister(std::string_view sn, std::string_view pwd,
                                      std::string& result) {
    Invoke("UnRegister", {Text("sn", sn), Text("pwd", pwd)});
    return ReadString(result);
}

}  // namespace mervane
