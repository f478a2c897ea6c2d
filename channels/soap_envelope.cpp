/*
 * Builds SOAP 1.1 request envelopes. The operation element carries the target namespace as its
 * default xmlns, and each parameter becomes a child element. GBK strings are converted to UTF-8
 * and escaped as element text. The SOAPAction value joins the namespace and the operation inside
 * double quotes.
 */
#include "channels/soap_envelope.h"

#include "common/digest.h"
#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::string_view kEnvelopeOpen =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soapenc=\"http://schemas.xmlsoap.org/soap/encoding/\">"
    "<soap:Body>";
constexpr std::string_view kEnvelopeClose = "</soap:Body></soap:Envelope>";

std::string EscapeAttribute(std::string_view text) {
    // Attribute values also need double quotes escaped, because the namespace sits inside
    // xmlns="..."; element text does not, so EscapeText leaves them as they are.
    std::string out = SoapEnvelope::EscapeText(text);
    std::string quoted;
    for (char c : out) {
        if (c == '"')
            quoted += "&quot;";
        else
            quoted += c;
    }
    return quoted;
}

}  // namespace

std::string SoapEnvelope::EscapeText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // A carriage return is written as a character reference, because XML parsers normalise
            // a literal CR to LF and the receiver would otherwise lose it.
            case '\r':
                out += "&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string SoapEnvelope::Action(std::string_view targetNamespace, std::string_view operation) {
    // Namespace "ns/" and operation "Op" give "\"ns/Op\"". The two parts are joined without a
    // separator, so the namespace must bring its own trailing slash.
    std::string action = "\"";
    action += targetNamespace;
    action += operation;
    action += '"';
    return action;
}

std::string SoapEnvelope::Build(std::string_view targetNamespace, std::string_view operation,
                                const std::vector<SoapParam>& params) {
    std::string body(kEnvelopeOpen);
    body += '<';
    body += operation;
    body += " xmlns=\"";
    body += EscapeAttribute(gbk::ToUtf8(targetNamespace));
    body += "\">";
    for (const SoapParam& param : params) {
        // A String parameter without text is sent as an empty element marked xsi:nil, which relies
        // on the xsi prefix declared in kEnvelopeOpen.
        if (param.type == SoapParam::Type::String && !param.text) {
            body += '<' + param.name + " xsi:nil=\"1\"/>";
            continue;
        }
        // Parameter names are written without escaping.
        body += '<' + param.name + '>';
        switch (param.type) {
            case SoapParam::Type::String:
                body += EscapeText(gbk::ToUtf8(*param.text));
                break;
            case SoapParam::Type::Int:
            case SoapParam::Type::Long:
                body += std::to_string(param.number);
                break;
            // Bytes are Base64-encoded from the raw text with no GBK conversion; a missing value
            // gives an empty element.
            case SoapParam::Type::Bytes:
                body += Base64Encode(param.text.value_or(""));
                break;
        }
        body += "</" + param.name + '>';
    }
    body += "</";
    body += operation;
    body += '>';
    body += kEnvelopeClose;
    return body;
}

}  // namespace mervane
