/*
 * Parses one line of a number file into a blank, skipped, number or range line, and steps through
 * a range's numbers as digit strings. A line without a dash must pass recipient_number::Accept. A
 * line with a dash is checked here: both ends all digits, of equal length and within the accepted
 * digit counts. Its count comes from the two ends' integer values, and Increment lets a caller
 * walk from first through count numbers with the width kept.
 */
#include "messaging/number_line.h"

#include "common/gbk.h"
#include "messaging/recipient_number.h"

namespace mervane {

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Exact for up to 19 digits: 10^19 - 1 fits an unsigned 64-bit integer.
std::uint64_t Value(std::string_view digits) {
    std::uint64_t value = 0;
    for (char c : digits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return value;
}

}  // namespace

NumberLine NumberLine::Parse(std::string_view line) {
    line = gbk::Trim(line);
    NumberLine parsed;
    // An empty trimmed line stays Blank; any other line is Skipped unless it proves to be a number
    // or a range.
    if (line.empty()) return parsed;
    parsed.kind = Kind::Skipped;

    const std::size_t dash = line.find('-');
    if (dash == std::string_view::npos) {
        if (auto number = recipient_number::Accept(line)) {
            parsed.kind = Kind::Number;
            parsed.first = std::move(*number);
            parsed.count = 1;
        }
        return parsed;
    }
    const std::string_view from = line.substr(0, dash);
    const std::string_view to = line.substr(dash + 1);
    // "-123456" fails here on its empty start, and "010-12345678" on its unequal lengths.
    if (!AllDigits(from) || !AllDigits(to) || from.size() != to.size() ||
        from.size() < recipient_number::kMinDigits || from.size() > recipient_number::kMaxDigits)
        return parsed;
    const std::uint64_t start = Value(from);
    const std::uint64_t end = Value(to);
    if (end < start) return parsed;
    parsed.kind = Kind::Range;
    parsed.first = std::string(from);
    // "13800000000-13800000009" gives start and end nine apart, so count 10.
    parsed.count = end - start + 1;
    return parsed;
}

void NumberLine::Increment(std::string& digits) {
    // Carries from the last digit leftwards: "0199" becomes "0200", leading zeros and width kept.
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
}

}  // namespace mervane
