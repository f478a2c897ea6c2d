/*
 * Turns the HTTP status and body of a SOAP 1.1 call into a SoapResult. pugixml parses the UTF-8
 * body, and the helpers find the Body, the Fault or the operation's Response and Result elements
 * by local name. Texts are converted to GBK. A 202 answer and any status other than 200 or 500 are
 * decided without parsing the body.
 */
#include "channels/soap_answer.h"

#include <cstring>
#include <pugixml.hpp>

#include "common/gbk.h"

namespace mervane {

namespace {

std::string_view LocalName(const pugi::xml_node& node) {
    // "soap:Body" gives "Body"; a name without a colon is returned whole.
    std::string_view name = node.name();
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view localName) {
    // Only the first matching element child is returned. Text and comment nodes are passed over,
    // and an empty node comes back when nothing matches.
    for (pugi::xml_node child : parent.children()) {
        if (child.type() == pugi::node_element && LocalName(child) == localName) return child;
    }
    return {};
}

bool IsNil(const pugi::xml_node& node) {
    // The first attribute whose local name is nil decides, whatever its prefix; only "1" or "true"
    // count as nil.
    for (pugi::xml_attribute attribute : node.attributes()) {
        std::string_view name = attribute.name();
        std::size_t colon = name.find(':');
        if (colon != std::string_view::npos) name = name.substr(colon + 1);
        if (name == "nil") {
            std::string_view value = attribute.value();
            return value == "1" || value == "true";
        }
    }
    return false;
}

// The Body of a SOAP envelope, or an empty node when the document is not one.
pugi::xml_node BodyOf(const pugi::xml_document& document) {
    pugi::xml_node envelope = document.document_element();
    // The root element must be named Envelope under any prefix; otherwise the result is an empty
    // node and the answer is treated as not SOAP.
    if (!envelope || LocalName(envelope) != "Envelope") return {};
    return Child(envelope, "Body");
}

}  // namespace

std::optional<std::string> SoapResult::Field(std::string_view name) const {
    // Linear search that returns the first field with that name, so with duplicate names only the
    // earliest one is visible.
    for (const auto& [key, value] : fields) {
        if (key == name) return value;
    }
    return std::nullopt;
}

SoapResult SoapAnswer::Parse(long httpStatus, std::string_view body, std::string_view operation) {
    SoapResult result;
    result.httpStatus = httpStatus;
    // A 202 counts as success, but hasResult stays false and the body is ignored.
    if (httpStatus == 202) {
        result.status = SoapStatus::Ok;
        return result;
    }
    if (httpStatus != 200 && httpStatus != 500) {
        result.status = SoapStatus::ServerError;
        result.error = "HTTP status " + std::to_string(httpStatus);
        return result;
    }
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_buffer(
        body.data(), body.size(), pugi::parse_default | pugi::parse_ws_pcdata_single,
        pugi::encoding_utf8);
    pugi::xml_node soapBody = parsed ? BodyOf(document) : pugi::xml_node();
    if (!soapBody) {
        result.status = SoapStatus::ReadFailure;
        // Gives pugixml's own message when parsing failed, and a fixed message when the XML is
        // well formed but not an envelope.
        result.error = parsed ? "answer is not a SOAP envelope" : parsed.description();
        return result;
    }
    if (httpStatus == 500) {
        pugi::xml_node fault = Child(soapBody, "Fault");
        if (!fault) {
            result.status = SoapStatus::ReadFailure;
            result.error = "status 500 without a SOAP Fault";
            return result;
        }
        result.status = SoapStatus::Fault;
        // A Fault without a faultstring child yields an empty faultString, since text() of an
        // empty node reads as "".
        result.faultString = gbk::FromUtf8(Child(fault, "faultstring").text().get());
        result.error = "SOAP Fault";
        return result;
    }
    // For an operation named "Op" the expected elements are "OpResponse" and, inside it,
    // "OpResult".
    std::string responseName(operation);
    responseName += "Response";
    pugi::xml_node response = Child(soapBody, responseName);
    if (!response) {
        result.status = SoapStatus::ReadFailure;
        result.error = "answer lacks " + responseName;
        return result;
    }
    std::string resultName(operation);
    resultName += "Result";
    pugi::xml_node value = Child(response, resultName);
    result.status = SoapStatus::Ok;
    result.hasResult = true;
    // A null result is left out of the answer or marked nil.
    if (!value || IsNil(value)) {
        result.resultNil = true;
        return result;
    }
    // text() reads the Result's first text child. A record-shaped result also gets one field per
    // element child, in document order, with duplicate names kept.
    result.text = gbk::FromUtf8(value.text().get());
    for (pugi::xml_node field : value.children()) {
        if (field.type() != pugi::node_element) continue;
        result.fields.emplace_back(std::string(LocalName(field)),
                                   gbk::FromUtf8(field.text().get()));
    }
    return result;
}

}  // namespace mervane
