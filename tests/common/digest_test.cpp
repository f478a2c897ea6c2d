/*
 * Checks the digest helpers on published vectors: MD5 as uppercase hex and as raw bytes, Base64
 * both ways, hex coding, and the two percent encodings along with percent decoding. Each failing
 * case is tagged with its input, so a mismatch names it.
 */
#include "common/digest.h"

#include <gtest/gtest.h>

using namespace mervane;

namespace {

TEST(Digest, Md5Rfc1321TestSuite) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Md5Hex(input), expected) << input;
    // Md5Hex gives uppercase hex, so the lowercase form comes from ToLowerHex, and Md5Raw returns
    // the 16 raw bytes of the same digest.
    EXPECT_EQ(ToLowerHex(Md5Hex("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Raw("abc"), *HexDecode("900150983CD24FB0D6963F7D28E17F72"));
    // Bytes, not text: an embedded zero byte counts.
    EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("ab"));
}

TEST(Digest, Base64Rfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain) << encoded;
    }
    // Decoding skips CR LF line breaks, but a length that is not a whole group, or a character
    // outside the alphabet, gives nullopt.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(Base64Decode("Zm9"), std::nullopt);
    EXPECT_EQ(Base64Decode("Zm!v"), std::nullopt);
}

TEST(Digest, Hex) {
    EXPECT_EQ(HexEncode(std::string("\x00\x0F\xA5\xFF", 4)), "000FA5FF");
    // Decoding accepts either case, while an odd number of digits or a non-hex digit gives
    // nullopt.
    EXPECT_EQ(HexDecode("000fa5FF"), std::string("\x00\x0F\xA5\xFF", 4));
    EXPECT_EQ(HexDecode("ABC"), std::nullopt);
    EXPECT_EQ(HexDecode("0G"), std::nullopt);
}

TEST(Digest, PercentEncodings) {
    const std::string text = "短 a&b=c+d%~\x7F";  // GBK bytes B6 CC
    // PercentEncodeHigh escapes only bytes from 0x80 up and leaves 0x7F and all punctuation alone,
    // while PercentEncodeAll leaves only letters and digits and escapes everything else, ~
    // included.
    EXPECT_EQ(PercentEncodeHigh(text), "%B6%CC a&b=c+d%~\x7F");
    EXPECT_EQ(PercentEncodeAll(text), "%B6%CC%20a%26b%3Dc%2Bd%25%7E%7F");
    EXPECT_EQ(PercentEncodeAll("AZaz09"), "AZaz09");
    // Decoding turns + into a space and valid escapes in either case into bytes, and leaves
    // malformed escapes such as %zz and a trailing %4 as they are.
    EXPECT_EQ(PercentDecode("a+b%41%e7%9f%zz%4"), "a bA\xE7\x9F%zz%4");
}

}  // namespace
