#pragma once

#include <optional>
#include <string>
#include <string_view>

// Digests and byte encodings used on the wire and in files.
namespace mervane {

// MD5 (RFC 1321) of the bytes as 32 upper-case hexadecimal digits; callers that need lower
// case lower it (ToLowerHex).
std::string Md5Hex(std::string_view bytes);
// The 16 raw bytes of the MD5 digest.
std::string Md5Raw(std::string_view bytes);
// ASCII letters to lower case (for the providers that want a lower-case digest).
std::string ToLowerHex(std::string_view hex);

// Base64 with the standard alphabet and '=' padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// nullopt when the text is not valid base64. Blanks and line breaks are skipped.
std::optional<std::string> Base64Decode(std::string_view text);

// Each byte as two upper-case hexadecimal digits ("%02X").
std::string HexEncode(std::string_view bytes);
// Accepts either case; nullopt on an odd length or a non-hex character.
std::optional<std::string> HexDecode(std::string_view hex);

// Each byte above 0x7F becomes "%XX" (upper case); every other byte is copied unchanged.
std::string PercentEncodeHigh(std::string_view bytes);
// Each byte that is not an ASCII letter or digit becomes "%XX" (upper case).
std::string PercentEncodeAll(std::string_view bytes);
// URL decoding of provider answers: '+' becomes a space, '%' with two hex digits becomes that
// byte, every other byte (a '%' without two hex digits too) stays.
std::string PercentDecode(std::string_view text);

}  // namespace mervane
