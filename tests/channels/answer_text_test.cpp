/*
 * Checks the helpers that read provider answers: a byte-wise marker search, and extracting the
 * value between two markers with a choice for a missing closing marker. It also covers walking
 * repeated values and reading a balance number.
 */
#include "channels/answer_text.h"

#include <gtest/gtest.h>

using namespace mervane;
using answer::MissingClose;

namespace {

TEST(AnswerText, FindIsByteWiseAndCaseSensitive) {
    EXPECT_EQ(answer::Find("<a>1</a><a>2</a>", "<a>"), 0);
    EXPECT_EQ(answer::Find("<a>1</a><a>2</a>", "<a>", 1), 8);
    EXPECT_EQ(answer::Find("<a>1</a>", "<A>"), -1);
    // A start at or past the end finds nothing and returns -1.
    EXPECT_EQ(answer::Find("abc", "c", 3), -1);
    EXPECT_EQ(answer::Find("abc", "c", 99), -1);
    // Offsets are in bytes, so the match sits after all the bytes of the three multi-byte
    // characters.
    EXPECT_EQ(answer::Find("返回值=0", "=0"), static_cast<int>(std::string("返回值").size()));
}

TEST(AnswerText, ExtractBetweenTable) {
    struct Case {
        const char* text;
        const char* open;
        const char* close;
        MissingClose missing;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"<r>42</r>", "<r>", "</r>", MissingClose::Fail, "42"},
        {"<r></r>", "<r>", "</r>", MissingClose::Fail, ""},
        // The closing marker is searched from the value's start, not from the text's start.
        {"</r><r>7</r>", "<r>", "</r>", MissingClose::Fail, "7"},
        // Same marker on both sides: the next occurrence after the value ends it.
        {"|a|b|", "|", "|", MissingClose::Fail, "a"},
        {"<r>42", "<r>", "</r>", MissingClose::Fail, std::nullopt},
        {"<r>42", "<r>", "</r>", MissingClose::RunToEnd, "42"},
        {"no marker", "<r>", "</r>", MissingClose::RunToEnd, std::nullopt},
        {"result=余额&x", "result=", "&", MissingClose::Fail, "余额"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer::ExtractBetween(c.text, c.open, c.close, c.missing), c.expected) << c.text;
    }
}

TEST(AnswerText, FindBetweenWalksAList) {
    std::string text = "<m>1</m><m>2</m><m>3";
    std::vector<std::string> values;
    std::size_t from = 0;
    // Each hit gives its value and next, the position after its closing marker. The third value
    // has no closing marker, so under Fail the loop ends after two.
    while (auto found = answer::FindBetween(text, "<m>", "</m>", from)) {
        values.emplace_back(found->value);
        from = found->next;
    }
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
    auto last = answer::FindBetween(text, "<m>", "</m>", from, MissingClose::RunToEnd);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value, "3");
    // When the value runs to the end, next is the text's size.
    EXPECT_EQ(last->next, text.size());
}

TEST(AnswerText, BalanceIsA32BitNumberWidened) {
    // Leading blanks and a sign are read, digits stop at the first other character, and no digits
    // give 0, so a sign followed by a space reads as 0. 2147483648 wraps to −2147483648, and
    // 4294967297 is 2^32 + 1, so it wraps to 1.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1234", 1234},
        {"  \t-5", -5},
        {"+17abc", 17},
        {"abc", 0},
        {"", 0},
        {"12 34", 12},
        {"- 5", 0},
        {"2147483647", 2147483647},
        // Beyond 32 bits the value wraps as the 32-bit reading does, then widens.
        {"2147483648", -2147483648LL},
        {"4294967297", 1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(answer::ReadBalance(text), expected) << text;
}

}  // namespace
