/*
 * Exercises the text helpers behind SMS sending: measuring characters and 66-character segments,
 * filling "#field#" templates under a byte cap, reading phone numbers out of sheet cells, and
 * compiling sheet rows into personalised messages. Render only adapts owned strings to the views
 * the template takes. People builds a three-column sheet that the compiler tests walk by row
 * ranges, checking the rows produced and the walked, skipped and cut counts the result keeps.
 */
#include "messaging/sms_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/personal_compiler.h"
#include "messaging/personal_template.h"
#include "messaging/phone_cell.h"
#include "sheets/sheet.h"

namespace mervane {
namespace {

// A double-byte character counts as one character, so "你好abc" gives 5. The 70, 71, 132 and 133
// cases show the rule: up to 70 characters is one segment, and beyond that the text splits into
// 66-character pieces (132 is 2×66, 133 needs 3). One double-byte character among 71 characters
// also gives two segments.
TEST(SmsTextTest, CountsCharactersSegmentsAndTheLimit) {
    struct Case {
        std::string text;
        std::size_t characters;
        bool doubleByte;
        std::size_t segments;
    };
    const Case cases[] = {
        {"", 0, false, 0},
        {"abc", 3, false, 1},
        {"你好abc", 5, true, 1},
        {std::string(70, 'a'), 70, false, 1},
        {std::string(71, 'a'), 71, false, 2},
        {std::string(132, 'a'), 132, false, 2},
        {std::string(133, 'a'), 133, false, 3},
        {"中" + std::string(70, 'a'), 71, true, 2},
        {std::string("\xD6"), 1, false, 1},  // a lone lead byte at the end is one character
    };
    for (const Case& c : cases) {
        const sms_text::Measure m = sms_text::IsDoubleByteText(c.text);
        EXPECT_EQ(m.characters, c.characters) << c.text;
        EXPECT_EQ(m.doubleByte, c.doubleByte) << c.text;
        EXPECT_EQ(sms_text::CountSMSSegments66(c.text), c.segments) << c.text;
    }
    EXPECT_EQ(sms_text::LimitChars(true), 500u);
    EXPECT_EQ(sms_text::LimitChars(false), 1000u);
}

// The views point into values, which lives until Render returns, so the template reads every
// string while it still exists.
PersonalTemplate::Rendering Render(const PersonalTemplate& t,
                                   const std::vector<std::string>& values) {
    const std::vector<std::string_view> views(values.begin(), values.end());
    return t.Render(views);
}

TEST(PersonalTemplateTest, FillsFieldsAndKeepsHashMarks) {
    struct Case {
        const char* text;
        std::vector<std::string> fields;
        std::vector<std::string> values;
        const char* rendered;
    };
    // The fields list keeps repeats in order. A "##" outside a field leaves a single "#", while
    // "#a##b#" closes one field and opens the next. An empty value simply removes its field.
    const Case cases[] = {
        {"#姓名#您好##", {"姓名"}, {"张三"}, "张三您好#"},
        {"#姓名#和#姓名#", {"姓名", "姓名"}, {"李四", "李四"}, "李四和李四"},
        {"欠费#金额#元#单位", {"金额"}, {"12"}, "欠费12元"},  // unclosed: the rest is dropped
        {"#a##b#", {"a", "b"}, {"1", "2"}, "12"},
        {"无字段", {}, {}, "无字段"},
        {"#空#!", {"空"}, {""}, "!"},
    };
    for (const Case& c : cases) {
        const PersonalTemplate t(c.text);
        EXPECT_EQ(t.Fields(), c.fields) << c.text;
        const auto r = Render(t, c.values);
        EXPECT_EQ(r.text, c.rendered) << c.text;
        EXPECT_FALSE(r.cut) << c.text;
    }
}

TEST(PersonalTemplateTest, ALongRenderingIsCutBetweenCharactersAndMarked) {
    const PersonalTemplate t("a#v#");
    // "a" plus 1400 bytes makes 1401 bytes, which is cut to 1399.
    const auto full = Render(t, {std::string(1400, 'x')});
    EXPECT_TRUE(full.cut);
    EXPECT_EQ(full.text.size(), 1399u);
    // "a" and 699 double-byte characters make 1399 bytes.
    std::string chars700;
    for (int i = 0; i < 700; ++i) chars700 += "中";
    const auto chinese = Render(t, {chars700});
    EXPECT_TRUE(chinese.cut);
    EXPECT_EQ(chinese.text.size(), 1399u);
    EXPECT_EQ(chinese.text.substr(1397), "中");
    // "ab" plus the last 1398 bytes makes 1400 bytes. Stopping at 1399 would split the last
    // double-byte character, so the cut falls one byte earlier, at 1398.
    const auto odd = Render(PersonalTemplate("ab#v#"), {chinese.text.substr(1)});
    EXPECT_EQ(odd.text.size(), 1398u);  // 1399 would end in half a character
}

TEST(PhoneCellTest, GivesTheDigitsOfNumberCells) {
    // Surrounding spaces are trimmed, and trailing ".0" or ".00" is dropped. Exponent notation is
    // expanded only when it gives a whole number: 1.38001380001E10 would leave a fraction and
    // 1.5E-3 is below one, so both come back unchanged. A plain decimal such as "138.5" keeps only
    // its integer part, and text or an empty cell is returned as it is.
    const std::pair<const char*, const char*> cases[] = {
        {" 13800138000 ", "13800138000"},
        {"13800138000.0", "13800138000"},
        {"1.3800138E10", "13800138000"},
        {"1.3800138e+10", "13800138000"},
        {"13800138000.00", "13800138000"},
        {"1.38001380001E10", "1.38001380001E10"},
        {"1.5E-3", "1.5E-3"},
        {"abc", "abc"},
        {"", ""},
        {"138.5", "138"},
    };
    for (const auto& [cell, digits] : cases) EXPECT_EQ(phone_cell::Digits(cell), digits) << cell;
}

// Row i gets number 1380000000 followed by i%10, a name "人i", and an amount written like a number
// cell with ".0".
Sheet People(int rows) {
    Sheet sheet;
    sheet.columns = {"手机", "姓名", "金额"};
    for (int i = 1; i <= rows; ++i)
        sheet.rows.push_back({"1380000000" + std::to_string(i % 10), "人" + std::to_string(i),
                              std::to_string(i) + ".0"});
    return sheet;
}

std::vector<std::string> Numbers(const PersonalCompiler::Result& r) {
    std::vector<std::string> out;
    for (const auto& row : r.rows) out.push_back(row.number);
    return out;
}

TEST(PersonalCompilerTest, WalksTheRowsFromStartToEnd) {
    const Sheet sheet = People(8);
    const PersonalTemplate t("#姓名#:#金额#");
    struct Case {
        int start, end;
        std::vector<std::string> numbers;
    };
    // Rows count from one. A start of 0 acts as 1, an end below the start runs to the last row,
    // and an end past the last row stops there.
    const Case cases[] = {
        {3, 5, {"13800000003", "13800000004", "13800000005"}},
        {0, 2, {"13800000001", "13800000002", "13800000003"}},
        {1, 1, {"13800000001"}},
        {7, 2, {"13800000007", "13800000008"}},  // an end below the start: to the end
        {8, 99, {"13800000008"}},
    };
    for (const Case& c : cases) {
        const auto r = PersonalCompiler::Compile(sheet, t, {1, c.start, c.end});
        EXPECT_EQ(r.kind, PersonalCompiler::Result::Kind::Done) << c.start << "-" << c.end;
        EXPECT_EQ(Numbers(r), c.numbers) << c.start << "-" << c.end;
    }
    const auto r = PersonalCompiler::Compile(sheet, t, {1, 3, 3});
    EXPECT_EQ(r.rows.at(0).text, "人3:3");  // the ".0" of a number cell is cut
    // A start past the eighth and last row yields no rows at all, a different result from an empty
    // Done.
    EXPECT_EQ(PersonalCompiler::Compile(sheet, t, {1, 9, 12}).kind,
              PersonalCompiler::Result::Kind::NoRows);
}

TEST(PersonalCompilerTest, AFieldWithoutAColumnFailsTheCompile) {
    // The first template field with no column of that name stops the compile, names that field,
    // and returns no rows.
    const auto r =
        PersonalCompiler::Compile(People(3), PersonalTemplate("#姓名##地址#"), {1, 1, 3});
    EXPECT_EQ(r.kind, PersonalCompiler::Result::Kind::MissingField);
    EXPECT_EQ(r.missingField, "地址");
    EXPECT_TRUE(r.rows.empty());
}

TEST(PersonalCompilerTest, RowsWithoutAUsableNumberAreSkippedAndCounted) {
    Sheet sheet;
    sheet.columns = {"姓名", "手机"};
    // The scientific cell and the ".0" cell both give usable digits. The empty cell and "138&x=1"
    // are skipped but still counted as walked.
    sheet.rows = {{"a", "1.3800138E10"}, {"b", ""}, {"c", "138&x=1"}, {"d", "13900000000.0"}};
    const auto r = PersonalCompiler::Compile(sheet, PersonalTemplate("#姓名#"), {2, 1, 0});
    EXPECT_EQ(Numbers(r), (std::vector<std::string>{"13800138000", "13900000000"}));
    EXPECT_EQ(r.walked, 4u);
    EXPECT_EQ(r.skipped, 2u);
}

TEST(PersonalCompilerTest, TextModeJoinsRenderingsAndStopsPast4096Bytes) {
    Sheet sheet;
    sheet.columns = {"v"};
    // Each rendering is joined with "\r\n", 1002 bytes per full row, and the empty row 2 adds
    // nothing. Four rows make 4008 bytes, which is not yet past 4096, so the fifth is added (5010
    // bytes) and the walk stops after six rows.
    for (int i = 0; i < 100; ++i) sheet.rows.push_back({i == 1 ? "" : std::string(1000, 'x')});
    const auto r = PersonalCompiler::Compile(sheet, PersonalTemplate("#v#"), {0, 1, 0});
    EXPECT_EQ(r.walked, 6u);  // the empty rendering adds nothing; five make 5010 bytes
    EXPECT_EQ(r.text.size(), 5u * 1002u);
    EXPECT_EQ(r.text.substr(1000, 2), "\r\n");
}

TEST(PersonalCompilerTest, CountsRenderingsCutToTheLimit) {
    Sheet sheet;
    sheet.columns = {"n", "a", "b"};
    sheet.rows = {{"13800000001", std::string(1000, 'a'), std::string(1000, 'b')},
                  {"13800000002", "x", "y"}};
    // The first row renders 2000 bytes, which is cut to 1399 and counted once. The short second
    // row is left untouched.
    const auto r = PersonalCompiler::Compile(sheet, PersonalTemplate("#a##b#"), {1, 1, 0});
    EXPECT_EQ(r.cut, 1u);
    EXPECT_EQ(r.rows.at(0).text.size(), 1399u);
    EXPECT_EQ(r.rows.at(1).text, "xy");
}

}  // namespace
}  // namespace mervane
