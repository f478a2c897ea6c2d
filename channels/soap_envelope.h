#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "channels/soap_param.h"

namespace mervane {

// Writes the request of a SOAP 1.1 call in the document/literal wrapped style: one element
// named after the operation in the service's namespace, one unprefixed child per parameter.
class SoapEnvelope {
public:
    // The whole body, UTF-8.
    static std::string Build(std::string_view targetNamespace, std::string_view operation,
                             const std::vector<SoapParam>& params);
    // The SOAPAction header's value: the namespace followed by the operation, in quotes.
    static std::string Action(std::string_view targetNamespace, std::string_view operation);
    // Element text: '&', '<', '>' as entities, and CR as a character reference so that the
    // receiver's line-end normalisation does not eat it.
    static std::string EscapeText(std::string_view utf8);
};

}  // namespace mervane
