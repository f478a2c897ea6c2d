#include "common/gbk.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <utility>

using namespace mervane;

namespace {

// Literals in this file are compiled to GBK.
const std::string kShortMessage = "短消息";

TEST(Gbk, LiteralsAreGbkBytes) { EXPECT_EQ(kShortMessage, "\xB6\xCC\xCF\xFB\xCF\xA2"); }

TEST(Gbk, Utf8RoundTrip) {
    const std::string utf8 = "\xE7\x9F\xAD\xE6\xB6\x88\xE6\x81\xAF abc";  // 短消息 abc
    EXPECT_EQ(gbk::FromUtf8(utf8), kShortMessage + " abc");
    EXPECT_EQ(gbk::ToUtf8(kShortMessage + " abc"), utf8);
    EXPECT_EQ(gbk::ToUtf8(""), "");
}

TEST(Gbk, FromUtf8ReplacesUnmappableAndSkipsMalformed) {
    // U+1F600 has no GBK code; 0xFF and a lone continuation byte are not UTF-8.
    EXPECT_EQ(gbk::FromUtf8("a\xF0\x9F\x98\x80"
                            "b"),
              "a?b");
    EXPECT_EQ(gbk::FromUtf8("a\xFF"
                            "b\x80"
                            "c"),
              "abc");
    EXPECT_EQ(gbk::FromUtf8("a\xE7\x9F"), "a");  // cut in the middle of a character
}

// UTF-8 of one code point of the first plane.
std::string Utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

TEST(Gbk, FromUtf8AgreesWithTheSystemConverterOnEveryCharacter) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int mismatches = 0;
    for (char32_t cp = 0; cp < 0x10000 && mismatches < 5; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        std::string in = Utf8Of(cp);
        char out[8];
        char* inPtr = in.data();
        char* outPtr = out;
        std::size_t inLeft = in.size(), outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool held = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
        const std::string expected = held ? std::string(out, outPtr) : "?";
        // Between other characters, so that a wrong length would show.
        if (gbk::FromUtf8("a" + in + "b") != "a" + expected + "b") {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
            ++mismatches;
        }
    }
    iconv_close(cd);
}

TEST(Gbk, FromUtf8BeyondTheFirstPlane) {
    const std::pair<const char*, const char*> cases[] = {
        {"\xF4\x8F\xBF\xBF", "?"},                      // U+10FFFF
        {"\xF3\xA0\x80\x81", ""},                       // U+E0001, a language tag: no character
        {"\xF0\x9F\x98\x80\xE4\xB8\xAD", "?\xD6\xD0"},  // an emoji, then 中
        {"\xF4\x90\x80\x80", ""},                       // beyond U+10FFFF: malformed
    };
    for (const auto& [utf8, expected] : cases) EXPECT_EQ(gbk::FromUtf8(utf8), expected) << utf8;
    // Many characters without a code among ones with: every one in its place.
    std::string text, expected;
    for (int i = 0; i < 5000; ++i) {
        text += i % 3 ? "\xF0\x9F\x98\x80" : "\xE4\xB8\xAD";
        expected += i % 3 ? "?" : "\xD6\xD0";
    }
    EXPECT_EQ(gbk::FromUtf8(text), expected);
}

TEST(Gbk, ToUtf8ReplacesInvalidBytes) {
    EXPECT_EQ(gbk::ToUtf8("a\xFF"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(gbk::ToUtf8("a\xB6"), "a\xEF\xBF\xBD");  // half a character at the end
}

TEST(Gbk, CutNeverSplitsADoubleByteCharacter) {
    const std::string text = "a" + kShortMessage;  // a + three 2-byte characters = 7 bytes
    struct Case {
        std::size_t max;
        std::string expected;
    };
    const Case cases[] = {
        {0, ""},          {1, "a"},         {2, "a"},  // the first character would need bytes 1-2
        {3, "a\xB6\xCC"}, {4, "a\xB6\xCC"}, {6, "a\xB6\xCC\xCF\xFB"},
        {7, text},        {100, text},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbk::CutBytes(text, c.max), c.expected) << "max " << c.max;
        EXPECT_EQ(gbk::Cut(text, c.max), c.expected) << "max " << c.max;
    }
}

TEST(Gbk, TrimAndCount) {
    EXPECT_EQ(gbk::Trim(" \t\r\n a b \r\n"), "a b");
    EXPECT_EQ(gbk::TrimLeft("  a "), "a ");
    EXPECT_EQ(gbk::TrimRight("  a \t"), "  a");
    EXPECT_EQ(gbk::Trim(" \t "), "");
    EXPECT_EQ(gbk::CountChars(kShortMessage + "ab"), 5u);
    EXPECT_EQ(gbk::CountChars(""), 0u);
}

TEST(Gbk, CaseInsensitiveOnlyForAsciiLetters) {
    EXPECT_TRUE(gbk::EqualsNoCaseAscii("PhoneCount", "phonecount"));
    EXPECT_TRUE(gbk::EqualsNoCaseAscii(kShortMessage, "短消息"));
    EXPECT_FALSE(gbk::EqualsNoCaseAscii("abc", "abd"));
    EXPECT_FALSE(gbk::EqualsNoCaseAscii("abc", "abcd"));
    // 0xB041 and 0xB061 are two different characters whose trail bytes are 'A' and 'a'.
    EXPECT_FALSE(gbk::EqualsNoCaseAscii("\xB0\x41", "\xB0\x61"));
    EXPECT_EQ(gbk::FoldCaseAscii("AB\xB0\x41Z"), "ab\xB0\x41z");
}

}  // namespace
