/*
 * Implements the encodings, using nettle for MD5 and base64 and plain loops for hex and percent
 * coding. Hex output and percent escapes share one upper-case digit table, and HexValue serves
 * both decoders.
 */
#include "common/digest.h"

#include <nettle/base64.h>
#include <nettle/md5.h>

#include <cstdint>

namespace mervane {

namespace {

const char kHexUpper[] = "0123456789ABCDEF";

// -1 marks a non-hex character; callers test for it before using the value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// c >> 4 and c & 15 index the high and low digit, so 0xE4 gives "%E4".
void AppendPercent(std::string& out, unsigned char c) {
    out.push_back('%');
    out.push_back(kHexUpper[c >> 4]);
    out.push_back(kHexUpper[c & 15]);
}

}  // namespace

std::string Md5Raw(std::string_view bytes) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// The 16 raw bytes become 32 hex digits.
std::string Md5Hex(std::string_view bytes) { return HexEncode(Md5Raw(bytes)); }

std::string ToLowerHex(std::string_view hex) {
    std::string out(hex);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // The raw length already counts the '=' padding, so 5 bytes give 8 characters.
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean.push_back(c);
    // After blanks are removed, the text must form whole groups of four, so unpadded base64 is
    // refused.
    if (clean.size() % 4 != 0) return std::nullopt;
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    // BASE64_DECODE_LENGTH is an upper bound. length receives the real count, which the resize
    // applies.
    std::string out(BASE64_DECODE_LENGTH(clean.size()), '\0');
    std::size_t length = out.size();
    if (!base64_decode_update(&ctx, &length, reinterpret_cast<uint8_t*>(out.data()), clean.size(),
                              clean.data()) ||
        !base64_decode_final(&ctx))
        return std::nullopt;
    out.resize(length);
    return out;
}

std::string HexEncode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(kHexUpper[c >> 4]);
        out.push_back(kHexUpper[c & 15]);
    }
    return out;
}

std::optional<std::string> HexDecode(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // Both digits are looked up before the check, so "0aFF" yields the bytes 0x0A and 0xFF,
        // and "0G" fails.
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    return out;
}

std::string PercentEncodeHigh(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Bytes up to 0x7F, '%' among them, pass through unchanged.
        if (c > 0x7F)
            AppendPercent(out, c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string PercentEncodeAll(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char c : bytes) {
        // Only ASCII letters and digits stay, so '-', '.', '_' and '~' are escaped too: "a b-c"
        // gives "a%20b%2Dc".
        bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alnum)
            out.push_back(static_cast<char>(c));
        else
            AppendPercent(out, c);
    }
    return out;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) << 4 | HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace mervane
