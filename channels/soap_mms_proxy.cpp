/*
 * Implements the Emay MMS operations on top of SoapProxy. Each method builds its parameter list,
 * lets Invoke send it and keep the outcome, then reads the typed result from that outcome. The
 * count query reads an xsd:long and the sends read text. The message body goes out as base64 bytes
 * rather than as text.
 */
#include "channels/soap_mms_proxy.h"

#include "channels/provider_settings.h"

namespace mervane {

namespace {

// Always supplies a value, so the parameter never becomes the nil form.
SoapParam Text(const char* name, std::string_view value) {
    return SoapParam::String(name, std::string(value));
}

}  // namespace

CMMST::CMMST(std::string endpoint, std::string targetNamespace)
    : SoapProxy(std::move(endpoint), std::move(targetNamespace)) {}

// Unlike the MdWebService and Service1 proxies, this one reads the [CEmayMMS] Server value; kPath
// is appended to it.
CMMST::CMMST(const ProviderSettings& settings)
    : SoapProxy(settings.Server("CEmayMMS", "Server") + std::string(kPath), settings.NamespaceA(),
                settings) {
}

SoapStatus CMMST::GetMMSCount(std::string_view userName, std::string_view password, int sendType,
                              std::int64_t& result) {
    Invoke("GetMMSCount", {Text("userName", userName), Text("password", password),
                           SoapParam::Int("sendType", sendType)});
    // ReadLong reports a read failure when the answer is nil or not a plain signed integer, and it
    // leaves result unchanged in that case.
    return ReadLong(result);
}

SoapStatus CMMST::SendMMS(std::string_view userName, std::string_view password,
                          std::string_view title, std::string_view userNumbers,
                          std::string_view mmsContent, int sendType, std::string& result) {
    // MMSContent is a Bytes parameter, so the content is sent as base64Binary and is not escaped
    // as GBK text; sendType is sent as an xsd:int.
    Invoke("SendMMS", {Text("userName", userName), Text("password", password), Text("title", title),
                       Text("userNumbers", userNumbers), SoapParam::Bytes("MMSContent", mmsContent),
                       SoapParam::Int("sendType", sendType)});
    return ReadString(result);
}

SoapStatus CMMST::SendMMSEx(std::string_view userName, std::string_view password,
                            std::string_view title, std::string_view userNumbers,
                            std::string_view mmsContent, std::string_view sendtime, int sendType,
                            std::string& result) {
    Invoke("SendMMSEx",
           {Text("userName", userName), Text("password", password), Text("title", title),
            Text("userNumbers", userNumbers), SoapParam::Bytes("MMSContent", mmsContent),
            Text("sendtime", sendtime), SoapParam::Int("sendType", sendType)});
    return ReadString(result);
}

}  // namespace mervane
