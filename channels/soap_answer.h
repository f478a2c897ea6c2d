#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mervane {

// Why a SOAP call failed. The adapters treat every failure alike, except that a submission is
// only repeated when the failure shows it cannot have been taken (SoapResult::SafeToRepeat).
enum class SoapStatus {
    Ok,
    ConnectFailure,  // host not resolved or reached, time-out before the request went out
    SendFailure,     // the request could not be written
    ServerError,     // a status other than 200, 202 and 500
    Fault,           // 500 with a SOAP Fault
    ReadFailure,     // no answer in time, the answer ended early, is no SOAP envelope or lacks
                     // the response element
};

// The outcome of one call. Texts are GBK (the wire carries UTF-8).
struct SoapResult {
    SoapStatus status = SoapStatus::ReadFailure;
    long httpStatus = 0;
    bool hasResult = false;  // false for a 202 answer and for every failure
    bool resultNil = false;  // the Result element is missing or carries xsi:nil
    std::string text;        // the Result element's text (simple results)
    std::vector<std::pair<std::string, std::string>> fields;  // its child elements (records)
    std::string faultString;                                  // Fault: the faultstring
    std::string error;                                        // transport or parse detail

    bool Ok() const { return status == SoapStatus::Ok; }
    // The service cannot have acted on the request, so calling again sends nothing twice: it
    // was never delivered whole (no connection, the request could not be written) or the
    // server said it is unavailable (503). A missing or cut-off answer, a fault or another
    // status may follow a submission the service took.
    bool SafeToRepeat() const {
        return status == SoapStatus::ConnectFailure || status == SoapStatus::SendFailure ||
               (status == SoapStatus::ServerError && httpStatus == 503);
    }
    // The text of the record field with that element name, nullopt when absent.
    std::optional<std::string> Field(std::string_view name) const;
};

// Reads the answer of a call by its HTTP status: 200 is parsed for the operation's
// "<operation>Response"/"<operation>Result" elements, 202 is success without a result, 500 is
// parsed as a Fault, anything else is a server error. Element names are matched without
// their prefix.
class SoapAnswer {
public:
    static SoapResult Parse(long httpStatus, std::string_view body, std::string_view operation);
};

}  // namespace mervane
