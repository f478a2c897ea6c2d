#pragma once

#include <cstddef>
#include <string_view>

// Counting an SMS text (GBK): characters, not bytes, a double-byte character counting one.
namespace mervane::sms_text {

struct Measure {
    std::size_t characters = 0;
    bool doubleByte = false;  // some character takes two bytes
};

// IsDoubleByteText: the character count and whether any character is double-byte.
Measure IsDoubleByteText(std::string_view text);

// The editor's limit in characters: 500 for a text with double-byte characters, else 1000.
std::size_t LimitChars(bool doubleByte);

// Segments of 70 characters, or of 66 once the text is longer than 70; 0 for an empty text.
std::size_t CountSMSSegments66(std::string_view text);

}  // namespace mervane::sms_text
