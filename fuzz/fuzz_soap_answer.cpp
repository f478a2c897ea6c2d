// A SOAP answer of any status and body must be sorted without crashing or reading past it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "channels/soap_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const long kStatuses[] = {200, 202, 500, 404};
    const long status = kStatuses[data[0] % 4];
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    const mervane::SoapResult result = mervane::SoapAnswer::Parse(status, body, "GetBalance");
    (void)result.Field("Mobile");
    return 0;
}
