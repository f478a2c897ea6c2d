/*
 * Checks the number rules the recipient lists depend on. NumberLine reads one line of an imported
 * file as a number, a same-width range, a blank or a skip. recipient_number accepts typed numbers
 * and reduces them to a comparison key, NumberKeySet stores such keys, and SendList uses keys and
 * a blacklist to refuse repeats. NumberFileImport runs a whole file through a SendList and counts
 * each outcome. Every test builds its own objects, so no test depends on another's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/name_card.h"
#include "messaging/blacklist_keys.h"
#include "messaging/number_file_import.h"
#include "messaging/number_key_set.h"
#include "messaging/number_line.h"
#include "messaging/recipient_number.h"
#include "messaging/send_list.h"

namespace mervane {
namespace {

using Kind = NumberLine::Kind;

// Each case gives the input line, the kind expected, the first number as it is stored, and how
// many numbers the line stands for. A range counts both ends, so ...000 to ...004 gives 5. Both
// ends must be valid numbers of the same width, which is why "99999-5", "010-12345678" and
// "1234-1235" (four-digit ends) are skipped. Spaces inside a number are dropped.
TEST(NumberLineTest, TakesNumbersAndSameWidthRangesOnly) {
    struct Case {
        const char* line;
        Kind kind;
        const char* first;
        std::uint64_t count;
    };
    const Case cases[] = {
        {"13800138000", Kind::Number, "13800138000", 1},
        {"  +8613800138000 \r", Kind::Number, "+8613800138000", 1},
        {"138 0013 8000", Kind::Number, "13800138000", 1},
        {"12345", Kind::Number, "12345", 1},
        {"1234", Kind::Skipped, "", 0},
        {"1234567890123456789", Kind::Number, "1234567890123456789", 1},
        {"12345678901234567890", Kind::Skipped, "", 0},  // 20 digits
        {"+1234567890123456789", Kind::Skipped, "", 0},  // 20 bytes: no room in the entry
        {"13800138000-13800138004", Kind::Range, "13800138000", 5},
        {"0013800-0013802", Kind::Range, "0013800", 3},  // leading zeros are digits
        {"9999999999999999998-9999999999999999999", Kind::Range, "9999999999999999998", 2},
        {"13800138009-13800138005", Kind::Skipped, "", 0},  // reversed
        {"99999-5", Kind::Skipped, "", 0},
        {"010-12345678", Kind::Skipped, "", 0},  // area code and number: not a range
        {"-123456", Kind::Skipped, "", 0},
        {"123456-", Kind::Skipped, "", 0},
        {"1234-1235", Kind::Skipped, "", 0},
        {"12345-12346-12347", Kind::Skipped, "", 0},
        {"1380013800a", Kind::Skipped, "", 0},
        {"13800138000&x=1", Kind::Skipped, "", 0},
        {"", Kind::Blank, "", 0},
        {" \t\r", Kind::Blank, "", 0},
    };
    // The three fields are checked separately, and each failure names its line.
    for (const Case& c : cases) {
        const NumberLine line = NumberLine::Parse(c.line);
        EXPECT_EQ(line.kind, c.kind) << c.line;
        EXPECT_EQ(line.first, c.first) << c.line;
        EXPECT_EQ(line.count, c.count) << c.line;
    }
}

// Increment adds one to a digit string in place, carrying left through nines without changing the
// width. So "0013899" becomes "0013900", and the largest range end in the cases above still moves
// by one.
TEST(NumberLineTest, IncrementCarriesThroughNines) {
    std::string digits = "0013899";
    NumberLine::Increment(digits);
    EXPECT_EQ(digits, "0013900");
    digits = "9999999999999999998";
    NumberLine::Increment(digits);
    EXPECT_EQ(digits, "9999999999999999999");
}

// Accept trims outer spaces and inner spaces and gives no value for anything but digits with an
// optional single leading plus, or for fewer than five digits. Key removes the country code, so
// "+86", "0086" and a spaced form of the same mobile all compare as "13800138000".
TEST(RecipientNumberTest, TypedNumbersAreAPlusAndDigitsComparedWithoutCountryCode) {
    EXPECT_EQ(recipient_number::Accept(" 138 0013 8000 "), "13800138000");
    EXPECT_EQ(recipient_number::Accept("+8613800138000"), "+8613800138000");
    for (const char* bad :
         {"1380013800&", "138-0013-8000", "abcde", "+", "1234", "++12345", "12+345"})
        EXPECT_FALSE(recipient_number::Accept(bad)) << bad;
    for (const char* same : {"13800138000", "+8613800138000", "008613800138000", "138 0013 8000"})
        EXPECT_EQ(recipient_number::Key(same), "13800138000") << same;
}

// The set stores keys exactly as given: "013800", "13800" and "+13800" are three keys. Inserting a
// repeat, a key with a non-digit or a twenty-digit key returns false, so four keys remain.
TEST(NumberKeySetTest, KeepsLeadingZerosAndPlusApartAndSurvivesErasing) {
    NumberKeySet keys;
    EXPECT_TRUE(keys.Insert("013800"));
    EXPECT_TRUE(keys.Insert("13800"));
    EXPECT_TRUE(keys.Insert("+13800"));
    EXPECT_FALSE(keys.Insert("13800"));
    EXPECT_FALSE(keys.Insert("138a0"));
    EXPECT_TRUE(keys.Insert("9999999999999999999"));
    EXPECT_FALSE(keys.Insert("99999999999999999999"));  // twenty digits: no number has them
    EXPECT_EQ(keys.Size(), 4u);
    // Each length and sign keeps its own codes, up to the longest keys.
    NumberKeySet edges;
    // These keys differ only by length, sign or leading zeros, up to nineteen digits or a plus
    // with eighteen. Each must keep its own entry and be found again.
    const char* const distinct[] = {"0",
                                    "00",
                                    "+0",
                                    "9",
                                    "+9",
                                    "999999999999999999",
                                    "+999999999999999999",
                                    "0000000000000000000",
                                    "1000000000000000000",
                                    "9999999999999999999",
                                    "+000000000000000000",
                                    "099999999999999999"};
    for (const char* key : distinct) EXPECT_TRUE(edges.Insert(key)) << key;
    for (const char* key : distinct) EXPECT_TRUE(edges.Contains(key)) << key;
    EXPECT_EQ(edges.Size(), std::size(distinct));
    EXPECT_FALSE(edges.Insert("+1000000000000000000"));  // "+" and 19 digits: 20 bytes
    EXPECT_FALSE(edges.Contains("+1000000000000000000"));
    // Erased slots neither hide the keys behind them nor fill the table for good.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 5000; ++i) EXPECT_TRUE(keys.Insert(std::to_string(100000 + i)));
        for (int i = 0; i < 5000; i += 2) keys.Erase(std::to_string(100000 + i));
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(keys.Contains(std::to_string(100000 + i)), i % 2 == 1) << i;
        for (int i = 1; i < 5000; i += 2) keys.Erase(std::to_string(100000 + i));
    }
    EXPECT_EQ(keys.Size(), 4u);
    EXPECT_TRUE(keys.Contains("013800"));
    EXPECT_FALSE(keys.Contains("0138000"));
}

// Allocate must succeed before the list takes entries; the EXPECT records a failed allocation in
// the calling test.
SendList ListOf(std::size_t capacity) {
    SendList list;
    EXPECT_TRUE(list.Allocate(capacity));
    return list;
}

std::vector<std::string> Numbers(const SendList& list) {
    std::vector<std::string> numbers;
    for (const SelectedMan& entry : list.Entries()) numbers.emplace_back(entry.number);
    return numbers;
}

// The blacklist is built from card mobiles. "0086 13800138000" is refused as a repeat of the first
// entry, and "13900000000" is refused because the blacklisted "+8613900000000" has the same key. A
// false third argument skips the blacklist. Capacity is three, so the fourth valid number is Full.
TEST(SendListTest, RefusesDuplicatesAndBlacklistedNumbersHoweverWritten) {
    NameCard card, notANumber;
    card.At(CardField::Mobile) = "+8613900000000";
    notANumber.At(CardField::Mobile) = "abc";
    const NumberKeySet blacklist = BlacklistKeys::Of({card, notANumber});
    SendList list = ListOf(3);
    list.SetBlacklist(&blacklist);

    EXPECT_EQ(list.Add("张三", "13800138000"), SendList::Outcome::Added);
    EXPECT_EQ(list.Add("", "0086 13800138000"), SendList::Outcome::Refused);
    EXPECT_EQ(list.Add("", "13900000000"), SendList::Outcome::Refused);
    EXPECT_EQ(list.Add("", "13900000000", false), SendList::Outcome::Added);  // the reply route
    EXPECT_EQ(list.Add("", "1390000000&"), SendList::Outcome::Invalid);
    EXPECT_EQ(list.Add("", "13700000000"), SendList::Outcome::Added);
    EXPECT_EQ(list.Add("", "13600000000"), SendList::Outcome::Full);
    // A refusal is decided before the list is found full.
    EXPECT_EQ(list.Add("", "+8613800138000"), SendList::Outcome::Refused);
    EXPECT_STREQ(list.At(0).name, "张三");
}

// Remove takes zero-based row indices in any order. Removed numbers can be added again; numbers
// still on the list are refused.
TEST(SendListTest, DeletingRowsKeepsTheOthersInOrderAndFreesTheirNumbers) {
    SendList list = ListOf(10);
    for (const char* n : {"10001", "10002", "10003", "10004", "10005", "10006"}) list.Add("", n);
    const int rows[] = {4, 1};  // rows 2 and 5
    list.Remove(rows);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"10001", "10003", "10004", "10006"}));
    EXPECT_EQ(list.Add("", "10002"), SendList::Outcome::Added);
    EXPECT_EQ(list.Add("", "10004"), SendList::Outcome::Refused);
}

// Names are cut to a byte limit at a whole two-byte character. Nine characters are 18 bytes and
// seven are kept, 14 bytes.
TEST(SendListTest, CutsLongNamesAtACharacterBoundary) {
    SendList list = ListOf(1);
    list.Add("一二三四五六七八九", "13800138000");    // 18 bytes
    EXPECT_STREQ(list.At(0).name, "一二三四五六七");  // 14 bytes, not 15 with half a character
}

// Traced: the byte-order mark is skipped. ...01 is added. The range adds ...00, ...03 and ...04,
// and refuses ...01 and the pre-existing ...02. "+8613800000001" is refused by key. The five skips
// are the area-code line, "-123456", "abcdefg", the 21-digit line and the reversed range; the
// empty line is not counted.
TEST(NumberFileImportTest, CountsAddedRefusedAndSkippedLines) {
    SendList list = ListOf(100);
    list.Add("", "13800000002");
    const auto counts = NumberFileImport::Run(
        "\xEF\xBB\xBF"
        "13800000001\r\n13800000000-13800000004\r\n\r\n010-12345678\r\n"
        "-123456\r\nabcdefg\r\n123456789012345678901\r\n13800000009-13800000005\r\n"
        "+8613800000001\n",
        list);
    EXPECT_EQ(counts.added, 4u);    // ...01 from its line, then ...00, ...03, ...04
    EXPECT_EQ(counts.refused, 3u);  // ...01 and ...02 in the range, +86...01
    EXPECT_EQ(counts.skipped, 5u);
    EXPECT_EQ(counts.leftOut, 0u);
    EXPECT_FALSE(counts.full);
    EXPECT_EQ(Numbers(list), (std::vector<std::string>{"13800000002", "13800000001", "13800000000",
                                                       "13800000003", "13800000004"}));
}

// Two entries leave room for three. ...01 to ...03 are added, and ...04 plus the ten-number range
// give the 11 left out.
TEST(NumberFileImportTest, AFullListStopsTheImportAndSaysHowManyWereLeftOut) {
    SendList list = ListOf(5);
    list.Add("", "13900000000");
    list.Add("", "13900000001");
    const auto counts = NumberFileImport::Run(
        "13800000001\n13800000002\n13800000003\n13800000004\n13800000010-13800000019\n", list);
    EXPECT_EQ(counts.added, 3u);
    EXPECT_EQ(counts.leftOut, 11u);
    EXPECT_TRUE(counts.full);
    EXPECT_EQ(list.Count(), 5u);
}

// After three numbers, seven places remain, so the 1e10-number range is counted whole as left out.
// The following line is counted too: 10000000000 + 1.
TEST(NumberFileImportTest, ARangeIsTakenWholeOrNotAtAll) {
    SendList list = ListOf(10);
    // A range of 1e10 numbers is neither walked nor half added.
    const auto counts = NumberFileImport::Run(
        "13800000000-13800000002\n10000000000-19999999999\n13700000000\n", list);
    EXPECT_EQ(counts.added, 3u);
    EXPECT_EQ(counts.leftOut, 10000000001u);
    EXPECT_TRUE(counts.full);
    EXPECT_EQ(list.Count(), 3u);
}

// The last 10000 lines repeat the first 10000 numbers. Capacity is 200000, so only repeats are
// refused and the list never fills.
TEST(NumberFileImportTest, AHundredThousandNumbersLoadWithTheirRefusals) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += std::to_string(13000000000LL + i % 90000) + "\n";
    SendList list = ListOf(200000);
    const auto counts = NumberFileImport::Run(text, list);
    EXPECT_EQ(counts.added, 90000u);
    EXPECT_EQ(counts.refused, 10000u);
}

}  // namespace
}  // namespace mervane
