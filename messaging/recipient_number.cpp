/*
 * Normalises recipient numbers. Accept checks a number's shape after spaces and tabs are removed,
 * and Key gives the form two numbers are compared by. Both use WithoutBlanks, which builds a new
 * string only when a blank is present.
 */
#include "messaging/recipient_number.h"

namespace mervane::recipient_number {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string WithoutBlanks(std::string_view text) {
    bool blanks = false;
    for (char c : text) blanks = blanks || IsBlank(c);
    // No blank: a plain copy.
    if (!blanks) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!IsBlank(c)) out.push_back(c);
    return out;
}

}  // namespace

std::optional<std::string> Accept(std::string_view text) {
    std::string number = WithoutBlanks(text);
    const std::size_t first = !number.empty() && number[0] == '+' ? 1 : 0;
    const std::size_t digits = number.size() - first;
    // "+8613800138000" passes with 13 digits; a "+" with 19 digits makes 20 bytes and is refused,
    // so a "+" allows 18 digits.
    if (digits < kMinDigits || digits > kMaxDigits || number.size() > kMaxBytes)
        return std::nullopt;
    for (std::size_t i = first; i < number.size(); ++i)
        if (!IsDigit(number[i])) return std::nullopt;
    return number;
}

std::string Key(std::string_view number) {
    std::string key = WithoutBlanks(number);
    // Blanks go first, so "+86 138…" loses its "+86" too; Key checks nothing else.
    if (key.starts_with("+86"))
        key.erase(0, 3);
    else if (key.starts_with("0086"))
        key.erase(0, 4);
    return key;
}

}  // namespace mervane::recipient_number
