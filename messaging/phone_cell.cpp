/*
 * Turns a phone-column cell into its digit string. Digits trims the cell and removes the final two
 * characters when the second to last is '.'. WholeNumber then reads integer digits, an optional
 * fraction and an optional exponent of one to three digits. It writes out the digits when the
 * exponent is not negative and no nonzero fraction digit lies beyond it; any other text comes back
 * unchanged.
 */
#include "messaging/phone_cell.h"

#include "common/gbk.h"

namespace mervane::phone_cell {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && IsDigit(text[end])) ++end;
    return end - from;
}

// "I[.F][E[+|-]X]" with a result that is a whole number: its digits; else the text unchanged.
std::string WholeNumber(std::string_view text) {
    const std::size_t intDigits = DigitRun(text, 0);
    // Text that does not start with a digit, such as "+86…" or letters, is returned as it stands.
    if (intDigits == 0) return std::string(text);
    std::string digits(text.substr(0, intDigits));
    std::size_t at = intDigits;
    std::string fraction;
    if (at < text.size() && text[at] == '.') {
        const std::size_t n = DigitRun(text, at + 1);
        fraction = std::string(text.substr(at + 1, n));
        at += 1 + n;
    }
    long exponent = 0;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        const std::size_t n = DigitRun(text, at);
        // An exponent with no digits or more than three leaves the text unchanged; three digits
        // keep stol in range.
        if (n == 0 || n > 3) return std::string(text);
        exponent = std::stol(std::string(text.substr(at, n)));
        if (negative) exponent = -exponent;
        at += n;
    }
    // Trailing characters or a negative exponent leave the text unchanged.
    if (at != text.size() || exponent < 0) return std::string(text);
    // The fraction's digits beyond the exponent must all be zero.
    const std::size_t shift = static_cast<std::size_t>(exponent);
    for (std::size_t i = shift; i < fraction.size(); ++i)
        if (fraction[i] != '0') return std::string(text);
    // "1.3800138E10": digits "1", fraction "3800138", shift 10; all seven fraction digits are
    // taken and three zeros appended, giving "13800138000".
    digits += fraction.substr(0, std::min(shift, fraction.size()));
    if (shift > fraction.size()) digits.append(shift - fraction.size(), '0');
    return digits;
}

}  // namespace

std::string Digits(std::string_view cell) {
    std::string_view text = gbk::Trim(cell);
    // This runs before the exponent parse, so "13800138000.0" reaches WholeNumber as
    // "13800138000".
    if (text.size() >= 2 && text[text.size() - 2] == '.') text.remove_suffix(2);
    return WholeNumber(text);
}

}  // namespace mervane::phone_cell
