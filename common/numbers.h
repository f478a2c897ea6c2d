#pragma once

#include <string_view>

namespace mervane {

// A number read as the C conversion reads it: blanks first, an optional sign, then the leading
// decimal digits; anything else yields 0. Overflow wraps as a 32-bit integer does.
int LeadingInt(std::string_view text);

}  // namespace mervane
