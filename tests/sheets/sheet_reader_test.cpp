/*
 * Tests SheetReader and the cell-text helpers: numbers and date serials rendered as text, CSV
 * decoding (GBK or UTF-8, quotes, blank lines, padding), columns found by name, and refusal of
 * files that are not workbooks or whose internal lengths overrun their bytes. The damaged files
 * are made by writing a good workbook and patching bytes found by searching for known patterns, so
 * the patches follow the written layout.
 */
#include "sheets/sheet_reader.h"

#include <gtest/gtest.h>

#include "sheets/biff8_workbook.h"
#include "sheets/cell_text.h"
#include "sheets/ole2_file.h"
#include "sheets/sheet_writer.h"
#include "tests/sheets/sample_sheets.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The test sources are compiled to GBK; UTF-8 files are written from u8 literals.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(CellText, NumbersGiveTheirDigitsAndDatesTheirDay) {
    // -0.0 loses its sign, 1e21 switches to exponent form, and 123456789012345678 is not exactly a
    // double, so the shortest text that reads back to the same double ends in 680.
    const std::pair<double, const char*> numbers[] = {
        {13800138000.0, "13800138000"},
        {0.0, "0"},
        {-0.0, "0"},
        {42.0, "42"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {-3.25, "-3.25"},
        {1e21, "1e+21"},
        {123456789012345678.0, "123456789012345680"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(NumberCellText(value), text) << text;

    // Serial 60 gives 1900-02-29, a day the 1900 system counts though it never existed, so 61 is
    // 03-01; the 1904 serial 31532 is 1462 below 32994 for the same day; a pure fraction gives
    // only the time; a negative serial falls back to its number text.
    const struct {
        double serial;
        bool date1904;
        const char* text;
    } dates[] = {
        {32994, false, "1990-05-01"},
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, "1900-02-29"},
        {61, false, "1900-03-01"},
        {41142.396, false, "2012-08-21 09:30:14"},
        {0.5, false, "12:00:00"},
        {31532, true, "1990-05-01"},
        {-1, false, "-1"},
    };
    for (const auto& d : dates) EXPECT_EQ(DateCellText(d.serial, d.date1904), d.text) << d.text;
}

class SheetReaderTest : public ::testing::Test {
protected:
    // The bytes always go to "in.csv", so the sheet comes back named "in" whatever name is asked
    // for.
    std::optional<Sheet> ReadCsv(const std::string& bytes, const std::string& name = "Sheet1") {
        folder.Write("in.csv", bytes);
        if (!reader.Open(folder.File("in.csv"))) return std::nullopt;
        return reader.ReadSheet(name);
    }

    test::ProgramFolder folder;
    SheetReader reader;
};

TEST_F(SheetReaderTest, CsvIsGbkOrUtf8AndKeepsQuotedSeparatorsAndLineBreaks) {
    const struct {
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"姓名,手机\r\n张三,13800138000\r\n", {{"张三", "13800138000"}}},   // GBK
        {"\xEF\xBB\xBF" + Utf8(u8"姓名,手机\n张三,1\n"), {{"张三", "1"}}},  // UTF-8 with a BOM
        {Utf8(u8"姓名,手机\n张三,2"), {{"张三", "2"}}},                     // UTF-8 without
        {"姓名,手机\r\n\"O'Brien, \"\"Jr\"\"\",\"a\r\nb\"\r\n", {{"O'Brien, \"Jr\"", "a\r\nb"}}},
        {"姓名,手机\n\n只有名\n,,extra\n\n\n",
         {{"", "", ""}, {"只有名", "", ""}, {"", "", "extra"}}},
    };
    // The last case: the blank line right after the header stays as an empty row, the trailing
    // blank lines are dropped, and every row is padded to the widest one, three cells here.
    for (const auto& c : cases) {
        auto sheet = ReadCsv(c.bytes);
        ASSERT_TRUE(sheet) << reader.Error();
        // Looking up the column by name also checks that the header row was read as the header.
        EXPECT_EQ(sheet->Cell(0, "姓名"), c.rows[0][0]) << c.bytes;
        EXPECT_EQ(sheet->rows, c.rows) << c.bytes;
    }
}

TEST_F(SheetReaderTest, CsvIsOneSheetNamedAfterTheFileThatAnswersToAnyName) {
    auto sheet = ReadCsv("a\r\n1\r\n", "Sheet1");
    ASSERT_TRUE(sheet);
    // The one sheet of a CSV takes the file's stem as its name.
    EXPECT_EQ(reader.SheetNames(), std::vector<std::string>{"in"});
    EXPECT_EQ(sheet->name, "in");
    EXPECT_EQ(sheet->rows, Rows{{"1"}});
}

TEST_F(SheetReaderTest, ColumnsAreFoundByNameIgnoringBlanksAndAsciiCase) {
    // " Name " is padded with blanks and "手机" appears twice.
    auto sheet = ReadCsv(" Name ,手机,手机\r\nx,1,2\r\n");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->ColumnOf("name"), 0);
    // A duplicate name finds its first column.
    EXPECT_EQ(sheet->ColumnOf("手机"), 1);
    EXPECT_EQ(sheet->ColumnOf("姓名"), -1);
    EXPECT_EQ(sheet->Cell(0, "姓名"), "");  // a missing column reads as empty
    // A row past the end also reads as empty instead of failing.
    EXPECT_EQ(sheet->Cell(5, 0), "");
}

TEST_F(SheetReaderTest, FilesThatAreNoWorkbookAreRefusedWithAReason) {
    // Each case has a workbook extension over bytes that do not form a workbook.
    const std::pair<const char*, std::string> cases[] = {
        {"page.xls", "<html><table><tr><td>1</td></tr></table></html>"},
        {"broken.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')},
        {"broken.xlsx", "PK\x03\x04 not really a zip"},
    };
    for (const auto& [name, bytes] : cases) {
        folder.Write(name, bytes);
        EXPECT_FALSE(reader.Open(folder.File(name))) << name;
        EXPECT_FALSE(reader.Error().empty()) << name;
    }
    EXPECT_FALSE(reader.Open(folder.File("missing.xls")));
    // After a failed Open, ReadSheet gives nothing, so no earlier workbook is kept around.
    EXPECT_FALSE(reader.ReadSheet("Sheet1"));
}

// Other writers leave a short Workbook stream in the OLE2 file's small-block area; the checks
// made before FreeXL must find it there too.
TEST_F(SheetReaderTest, AWorkbookInTheSmallBlockAreaReads) {
    const Sheet written{"Sheet1", {"手机"}, {{"13800138000"}}};
    std::string error;
    auto stream = BuildBiff8Workbook({{"Sheet1", &written, 0, 1}}, error);
    ASSERT_TRUE(stream) << error;
    // Without the padding after the last EOF (whose type 0x000A is the last byte not zero).
    stream->resize(stream->find_last_not_of('\0') + 4);
    // Streams under 4,096 bytes are kept in the OLE2 small-block area, which is what this test
    // needs.
    ASSERT_LT(stream->size(), 4096u);
    auto file = Ole2FileWithStream("Workbook", *stream);
    ASSERT_TRUE(file);
    folder.Write("small.xls", *file);

    ASSERT_TRUE(reader.Open(folder.File("small.xls"))) << reader.Error();
    auto sheet = reader.ReadSheet("Sheet1");
    ASSERT_TRUE(sheet) << reader.Error();
    EXPECT_EQ(sheet->rows, Rows{{"13800138000"}});
}

// FreeXL reads as far as a file's lengths say; such files must be refused before it sees them.
TEST_F(SheetReaderTest, AnXlsWhoseLengthsPromiseMoreThanItHoldsIsRefused) {
    ASSERT_TRUE(SheetWriter::Write(folder.File("good.xls"), {test::LongTextSheet()}).ok);
    const std::string good = folder.Read("good.xls");
    // The unpatched file must open, so the refusals below come from the patches alone.
    ASSERT_TRUE(reader.Open(folder.File("good.xls"))) << reader.Error();

    std::string badName = good;
    const std::string root("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20);
    // Searching for the root entry's UTF-16LE name finds its directory entry, whose two-byte name
    // length follows the 64-byte name field.
    auto entry = badName.find(root);
    ASSERT_NE(entry, std::string::npos);
    badName[entry + 64] = '\x69';  // name length 24,425 in a 64-byte field
    badName[entry + 65] = '\x5F';

    std::string badStrings = good;
    auto sst = badStrings.find(std::string("\xFC\x00\x20\x20", 4));  // SST of 8,224 bytes
    ASSERT_NE(sst, std::string::npos);
    badStrings[sst + 10] = '\x7F';  // promises some 32,000 more strings than it holds

    const struct {
        const char* name;
        // A reference is enough since badName and badStrings outlive the loop.
        const std::string& bytes;
        const char* reason;
    } cases[] = {{"name.xls", badName, "damaged OLE2 directory"},
                 {"strings.xls", badStrings, "damaged string table"}};
    for (const auto& c : cases) {
        folder.Write(c.name, c.bytes);
        EXPECT_FALSE(reader.Open(folder.File(c.name))) << c.name;
        // The error names the part that is damaged, not just that opening failed.
        EXPECT_NE(reader.Error().find(c.reason), std::string::npos) << reader.Error();
    }
}

}  // namespace
}  // namespace mervane
