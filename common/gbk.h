#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers for code page 936 (GBK). Every string of the core holds GBK bytes; UTF-8 appears
// only at the Qt boundary and at providers that demand it.
namespace mervane::gbk {

// UTF-8 -> GBK. Characters GBK cannot hold become '?'; invalid UTF-8 sequences are skipped.
std::string FromUtf8(std::string_view utf8);
// GBK -> UTF-8. Bytes that are not valid GBK become U+FFFD.
std::string ToUtf8(std::string_view gbk);

// True when byte c starts a double-byte character (0x81..0xFE).
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The longest prefix of text that has at most maxBytes bytes and does not end in half a
// double-byte character.
std::string_view CutBytes(std::string_view text, std::size_t maxBytes);
// Same as CutBytes, into a std::string.
std::string Cut(std::string_view text, std::size_t maxBytes);

// Removes blanks (space, tab, CR, LF) at both ends.
std::string_view Trim(std::string_view text);
std::string_view TrimLeft(std::string_view text);
std::string_view TrimRight(std::string_view text);

// Number of characters: a double-byte character counts one, every other byte one.
std::size_t CountChars(std::string_view text);

// ASCII-only case-insensitive comparison (bytes >= 0x80 compare exactly), as the profile
// functions compare section and key names.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);
// Lower-cases the single-byte ASCII letters (not the trail bytes of double-byte characters), so
// that names equal under EqualsNoCaseAscii fold to the same bytes (for hash lookups).
std::string FoldCaseAscii(std::string_view text);

}  // namespace mervane::gbk
