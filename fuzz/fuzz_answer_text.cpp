// The answer scrapers over arbitrary answers and markers: the input is split at its first two
// zero bytes into answer, opening marker and closing marker.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "channels/answer_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t a = in.find('\0');
    const std::size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
    const std::string_view text = in.substr(0, a);
    const std::string_view open = a == std::string_view::npos ? "<" : in.substr(a + 1, b - a - 1);
    const std::string_view close = b == std::string_view::npos ? ">" : in.substr(b + 1);
    using namespace mervane::answer;
    (void)Find(text, open);
    for (std::size_t from = 0; from <= text.size() + 1; from += 7) {
        (void)FindBetween(text, open, close, from, MissingClose::Fail);
        (void)FindBetween(text, open, close, from, MissingClose::RunToEnd);
    }
    (void)ExtractBetween(text, open, close);
    (void)ReadBalance(text);
    return 0;
}
