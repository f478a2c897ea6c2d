// An answer's bytes with any declared charset are turned into GBK without crashing: the first
// line of the input is the Content-Type, the rest the body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "channels/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = in.find('\n');
    const std::string_view type = in.substr(0, eol);
    const std::string_view body = eol == std::string_view::npos ? "" : in.substr(eol + 1);
    (void)mervane::HttpClient::DecodeText(body, type);
    return 0;
}
