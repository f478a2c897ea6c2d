/*
 * Reads a leading integer into 32-bit unsigned arithmetic, so overflow wraps instead of being
 * undefined: "4294967297" gives 1, and "-1" negates to 0u - 1, which becomes -1.
 */
#include "common/numbers.h"

#include <cstdint>

namespace mervane {

int LeadingInt(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n')) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
    std::uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + std::uint32_t(v[i] - '0');
    if (negative) n = 0u - n;
    return static_cast<int>(n);
}

}  // namespace mervane
