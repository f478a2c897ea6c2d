/*
 * Checks SheetWriter's files against outside readers and SheetReader against outside writers.
 * Written .xls and .xlsx files are dumped by python3 scripts using xlrd or openpyxl, or converted
 * to CSV by LibreOffice, and the result is compared line by line with what was written. Workbooks
 * made by xlwt and openpyxl scripts are read back through SheetReader, expecting numbers as plain
 * digits, dates as ISO days or date-times, and text as typed. Each test is skipped when its
 * outside program or module is absent, and every file lives in a scratch ProgramFolder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/file_names.h"
#include "common/gbk.h"
#include "sheets/sheet_reader.h"
#include "sheets/sheet_writer.h"
#include "tests/sheets/python_peer.h"
#include "tests/sheets/sample_sheets.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

using test::PythonPeer;

// Each script prints every sheet as NAME, then its rows; sheets apart by \x1d, rows by \x1e,
// cells by \x1f. A cell that is not text makes it fail: we write text cells only.
const char* const kXlrdDump = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
out = []
for s in book.sheets():
    rows = [s.name]
    for r in range(s.nrows):
        cells = []
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype not in (xlrd.XL_CELL_TEXT, xlrd.XL_CELL_EMPTY):
                sys.exit(3)
            cells.append(cell.value)
        rows.append('\x1f'.join(cells))
    out.append('\x1e'.join(rows))
sys.stdout.buffer.write('\x1d'.join(out).encode('utf-8'))
)";

// openpyxl leaves Excel's escape for CR ("_x000D_") as it stands; Excel and xlrd decode it.
const char* const kOpenpyxlDump = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = []
for s in book.worksheets:
    rows = [s.title]
    for row in s.iter_rows(values_only=True):
        if any(v is not None and not isinstance(v, str) for v in row):
            sys.exit(3)
        rows.append('\x1f'.join('' if v is None else v.replace('_x000D_', '\r') for v in row))
    out.append('\x1e'.join(rows))
sys.stdout.buffer.write('\x1d'.join(out).encode('utf-8'))
)";

// Empty parts are kept, so empty cells and rows still count: "a\x1f\x1f" gives "a", "", "" and an
// empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        // When no separator is left, substr with npos takes the rest of the text.
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The sheets as the dump scripts print them (UTF-8), rows padded to the sheet's width.
std::string AsDump(const std::vector<Sheet>& sheets) {
    std::vector<std::string> out;
    for (const Sheet& sheet : sheets) {
        // The width is the header's length or the longest row, whichever is larger, because the
        // dump scripts print every row to the sheet's full width.
        std::size_t width = sheet.columns.size();
        for (const auto& row : sheet.rows) width = std::max(width, row.size());
        // Sheet names and cells are held in GBK while the dumps are UTF-8, so every piece is
        // converted before joining.
        std::string text = gbk::ToUtf8(sheet.name);
        // The row is taken by value so it can be padded without touching the sheet.
        auto addRow = [&](std::vector<std::string> row) {
            row.resize(width);
            // Each row, header included, starts with \x1e, so the name comes first as in the
            // scripts, e.g. "Sheet1\x1e编号\x1f姓名...".
            text += '\x1e';
            for (std::size_t c = 0; c < row.size(); ++c)
                text += (c ? "\x1f" : "") + gbk::ToUtf8(row[c]);
        };
        addRow(sheet.columns);
        for (const auto& row : sheet.rows) addRow(row);
        out.push_back(text);
    }
    std::string joined;
    // Sheets are joined by \x1d with no leading or trailing separator, matching the scripts' join.
    for (std::size_t i = 0; i < out.size(); ++i) joined += (i ? "\x1d" : "") + out[i];
    return joined;
}

// The test sources are compiled to GBK; scripts with Chinese in them go to python as UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// extension picks the format SheetWriter writes, module is what must import for the case to run,
// and script prints the dump.
struct PeerCase {
    const char* extension;
    const char* module;
    const char* script;
};

class OutsideReaders : public ::testing::TestWithParam<PeerCase> {};

TEST_P(OutsideReaders, ReadEveryCellWeWriteAsText) {
    const PeerCase& peer = GetParam();
    if (!PythonPeer::HasModule(peer.module))
        GTEST_SKIP() << "python3 " << peer.module << " missing";
    test::ProgramFolder folder;
    const auto file = folder.File(std::string("peer") + peer.extension);
    const std::vector<Sheet> sheets = {test::TrickySheet(), test::LongTextSheet()};
    ASSERT_TRUE(SheetWriter::Write(file, sheets).ok);

    // Run gives nothing when the script exits non-zero, so a non-text cell (exit 3) fails here
    // rather than in the comparison.
    auto dump = PythonPeer::Run(peer.script, {file.string()});
    ASSERT_TRUE(dump) << peer.module << " could not read " << file;
    const std::string expected = AsDump(sheets);
    // Exactly two sheets must come back before they are compared one by one.
    ASSERT_EQ(Split(*dump, '\x1d').size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
        auto ours = Split(Split(expected, '\x1d')[s], '\x1e');
        auto theirs = Split(Split(*dump, '\x1d')[s], '\x1e');
        ASSERT_EQ(theirs.size(), ours.size()) << "sheet " << s;
        for (std::size_t r = 0; r < ours.size(); ++r)
            EXPECT_EQ(theirs[r], ours[r]) << "sheet " << s << " line " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, OutsideReaders,
                         ::testing::Values(PeerCase{".xls", "xlrd", kXlrdDump},
                                           PeerCase{".xlsx", "xlrd", kXlrdDump},
                                           PeerCase{".xlsx", "openpyxl", kOpenpyxlDump}),
                         [](const auto& info) {
                             // Test names become "xlrd_xls", "xlrd_xlsx" and "openpyxl_xlsx";
                             // adding 1 skips the extension's dot, which is not allowed in a gtest
                             // name.
                             return std::string(info.param.module) + "_" +
                                    (info.param.extension + 1);
                         });

TEST(OutsideReaders, LibreOfficeReadsEverySheetOfOurXls) {
    if (!std::filesystem::exists("/usr/bin/soffice")) GTEST_SKIP() << "LibreOffice missing";
    test::ProgramFolder folder;
    const auto file = folder.File("peer.xls");
    const std::vector<Sheet> sheets = {test::TrickySheet(), test::LongTextSheet()};
    ASSERT_TRUE(SheetWriter::Write(file, sheets).ok);

    // Every sheet to "<file>-<sheet>.csv" in UTF-8, with a profile of its own so a running
    // LibreOffice does not interfere.
    const std::string command =
        "/usr/bin/soffice -env:UserInstallation=file://" + folder.File("lo").string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,"
        "false,false,false,-1' --outdir " +
        folder.File("out").string() + " " + file.string() + " >/dev/null 2>&1";
    // The conversion only counts as done when soffice exits 0.
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const Sheet& expected : sheets) {
        SheetReader reader;
        // The path is put together in GBK, the encoding of the sheet names, and turned back into a
        // filesystem path by FsPath, so a name such as "长文本" finds the file LibreOffice wrote.
        ASSERT_TRUE(reader.Open(
            files::FsPath(files::GbkName(folder.File("out")) + "/peer-" + expected.name + ".csv")))
            << reader.Error();
        auto sheet = reader.ReadSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->columns, expected.columns);
        ASSERT_EQ(sheet->rows.size(), expected.rows.size()) << expected.name;
        for (std::size_t r = 0; r < expected.rows.size(); ++r) {
            // A copy, so the CR LF trimming does not change the expected sheet used elsewhere.
            auto row = expected.rows[r];
            for (auto& cell : row)  // a line break inside a cell is LF to LibreOffice
                for (auto at = cell.find("\r\n"); at != std::string::npos; at = cell.find("\r\n"))
                    cell.erase(at, 1);
            EXPECT_EQ(sheet->rows[r], row) << expected.name << " row " << r;
        }
    }
}

// What a user's spreadsheet program writes: numbers as number cells, dates as dates.
TEST(OutsideWriters, XlwtWorkbookReadsWithNumbersAsDigitsAndTextAsTyped) {
    // Sheet "Other" is added first so that "Sheet1" is the second sheet, and number, float and
    // date cells are written as such instead of text.
    if (!PythonPeer::HasModule("xlwt")) GTEST_SKIP() << "python3 xlwt missing";
    test::ProgramFolder folder;
    const auto file = folder.File("xlwt.xls");
    ASSERT_TRUE(PythonPeer::Run(Utf8(u8R"(
import sys, datetime, xlwt
book = xlwt.Workbook(encoding='utf-8')
other = book.add_sheet('Other')
other.write(0, 0, 'x')
s = book.add_sheet('Sheet1')
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
for c, v in enumerate(['姓名', '手机', '版本', '数量', '金额', '生日']):
    s.write(0, c, v)
s.write(1, 0, '张三')
s.write(1, 1, 13800138000)
s.write(1, 2, 'V1.0')
s.write(1, 3, 42)
s.write(1, 4, 1.5)
s.write(1, 5, datetime.date(1990, 5, 1), date)
s.write(3, 1, 10658000)
book.save(sys.argv[1])
)"),
                                {file.string()}));

    SheetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Error();
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"Other", "Sheet1"}));
    // Asking for "sheet1" finds "Sheet1", so sheet names are matched without regard to case.
    auto sheet = reader.ReadSheet("sheet1");
    ASSERT_TRUE(sheet) << reader.Error();
    EXPECT_EQ(sheet->columns,
              (std::vector<std::string>{"姓名", "手机", "版本", "数量", "金额", "生日"}));
    // Row 3 is written with row 2 left out, so there are three data rows.
    ASSERT_EQ(sheet->rows.size(), 3u);
    EXPECT_EQ(sheet->rows[0],
              (std::vector<std::string>{"张三", "13800138000", "V1.0", "42", "1.5", "1990-05-01"}));
    // The skipped row reads as six empty cells, the width of the header.
    EXPECT_EQ(sheet->rows[1], std::vector<std::string>(6));
    EXPECT_EQ(sheet->Cell(2, "手机"), "10658000");
}

TEST(OutsideWriters, OpenpyxlWorkbookReadsWithNumbersAsDigitsAndTextAsTyped) {
    // Sheet "Other" holds only a boolean, and A3 holds text with CR LF inside.
    if (!PythonPeer::HasModule("openpyxl")) GTEST_SKIP() << "python3 openpyxl missing";
    test::ProgramFolder folder;
    const auto file = folder.File("openpyxl.xlsx");
    ASSERT_TRUE(PythonPeer::Run(Utf8(u8R"(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
s = book.active
s.title = 'Sheet1'
s.append(['姓名', '手机', '版本', '数量', '金额', '生日', '到期'])
s.append(['张三', 13800138000, 'V1.0', 42, 1.5, datetime.date(1990, 5, 1),
          datetime.datetime(2012, 8, 21, 9, 30, 5)])
s['A3'] = 'a\r\nb'
book.create_sheet('Other')['A1'] = True
book.save(sys.argv[1])
)"),
                                {file.string()}));

    SheetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Error();
    // Sheets come back in the order the workbook holds them, here the order created.
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"Sheet1", "Other"}));
    auto sheet = reader.ReadSheet("Sheet1");
    ASSERT_TRUE(sheet) << reader.Error();
    ASSERT_EQ(sheet->rows.size(), 2u);
    EXPECT_EQ(sheet->rows[0], (std::vector<std::string>{"张三", "13800138000", "V1.0", "42", "1.5",
                                                        "1990-05-01", "2012-08-21 09:30:05"}));
    // The reader gives back the CR LF the script stored in A3.
    EXPECT_EQ(sheet->Cell(1, 0), "a\r\nb");
    auto other = reader.ReadSheet("Other");
    ASSERT_TRUE(other);
    // The boolean reads as "TRUE", and as the sheet's only row it is the header.
    EXPECT_EQ(other->columns, std::vector<std::string>{"TRUE"});
}

}  // namespace
}  // namespace mervane
