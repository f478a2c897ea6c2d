/*
 * Tests SheetWriter: the name a file is written under and the name of its backup, replacing a file
 * by way of a .bak copy without leaving scratch files, failures that leave earlier files as they
 * were, the sheet-name rules, splitting an .xls sheet past its row limit, and the CSV layout.
 * Results are checked by reading files back with SheetReader or by comparing their bytes.
 */
#include "sheets/sheet_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sheets/sheet_reader.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

Sheet OneCell(const std::string& name, const std::string& text) {
    return Sheet{name, {"列"}, {{text}}};
}

// Errors are returned as text instead of failing, so an EXPECT_EQ on the result shows why a file
// did not read; ReadSheet without a name reads the first sheet.
std::string FirstCell(const fs::path& file) {
    SheetReader reader;
    if (!reader.Open(file)) return "unreadable: " + reader.Error();
    auto sheet = reader.ReadSheet();
    return sheet ? sheet->Cell(0, 0) : "no sheet: " + reader.Error();
}

std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Sorted, because directory order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SheetWriterNames, AddXlsWhenThereIsNoExtensionAndBackUpBesideTheFile) {
    const struct {
        const char* given;
        const char* written;
        const char* backup;
    } cases[] = {
        {"/d/名单", "/d/名单.xls", "/d/名单.bak"},
        {"/d/a.xls", "/d/a.xls", "/d/a.bak"},
        {"/d/a.XLSX", "/d/a.XLSX", "/d/a.bak"},
        {"/d.v1/a", "/d.v1/a.xls", "/d.v1/a.bak"},  // a dot in the folder is no extension
        {"/d/a.b.csv", "/d/a.b.csv", "/d/a.b.bak"},
    };
    // ".xls" is added only when there is no extension; the backup replaces just the last
    // extension, as "a.b.csv" gives "a.b.bak", and "XLSX" keeps its case.
    for (const auto& c : cases) {
        fs::path written = SheetWriter::FinalName(c.given);
        EXPECT_EQ(written, fs::path(c.written)) << c.given;
        EXPECT_EQ(SheetWriter::BackupName(written), fs::path(c.backup)) << c.given;
    }
}

class SheetWriterTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
};

TEST_F(SheetWriterTest, ReplacingAFileKeepsTheOldOneAsBakAndLeavesNoScratchFile) {
    // The folder name holds a dot, to show it is not taken for the file's extension.
    fs::create_directories(folder.File("a.b"));
    const fs::path file = folder.File("a.b/名单");
    ASSERT_TRUE(SheetWriter::Write(file, {OneCell("Sheet1", "old")}).ok);
    auto result = SheetWriter::Write(file, {OneCell("Sheet1", "new")});
    ASSERT_TRUE(result.ok) << result.error;

    EXPECT_EQ(result.file, folder.File("a.b/名单.xls"));
    EXPECT_EQ(FirstCell(result.file), "new");
    EXPECT_EQ(FirstCell(folder.File("a.b/名单.bak")), "old");
    // Exactly these two files: the scratch file used for the write is gone.
    EXPECT_EQ(FolderNames(folder.File("a.b")), (std::vector<std::string>{"名单.bak", "名单.xls"}));
}

TEST_F(SheetWriterTest, WithoutBackupTheOldFileIsSimplyReplaced) {
    const fs::path file = folder.File("report.xls");
    ASSERT_TRUE(SheetWriter::Write(file, {OneCell("Sheet1", "old")}).ok);
    // Backup::None replaces the file without making "report.bak".
    ASSERT_TRUE(SheetWriter::Write(file, {OneCell("Sheet1", "new")}, SheetWriter::Backup::None).ok);
    EXPECT_EQ(FirstCell(file), "new");
    EXPECT_FALSE(fs::exists(folder.File("report.bak")));
}

TEST_F(SheetWriterTest, AFailedWriteLeavesTheOldFileAndItsBackupAsTheyWere) {
    const fs::path file = folder.File("book.xls");
    ASSERT_TRUE(SheetWriter::Write(file, {OneCell("Sheet1", "first")}).ok);
    ASSERT_TRUE(SheetWriter::Write(file, {OneCell("Sheet1", "second")}).ok);

    // A cell Excel cannot hold fails before anything is touched.
    auto tooLong = SheetWriter::Write(file, {OneCell("Sheet1", std::string(32768, 'x'))});
    // 32,768 characters is one more than a cell can hold, so the write fails and the backup of
    // "first" stays.
    EXPECT_FALSE(tooLong.ok);
    EXPECT_FALSE(tooLong.error.empty());
    EXPECT_EQ(FirstCell(folder.File("book.bak")), "first");
    // A backup that cannot be made stops the write too.
    fs::remove(folder.File("book.bak"));
    // A folder with something in it now stands where the backup would go, so it cannot be replaced
    // by a file.
    fs::create_directories(folder.File("book.bak/in"));
    auto noBackup = SheetWriter::Write(file, {OneCell("Sheet1", "third")});
    EXPECT_FALSE(noBackup.ok);
    // Nor can a file go where its folder is missing.
    EXPECT_FALSE(SheetWriter::Write(folder.File("none/x.xls"), {OneCell("Sheet1", "x")}).ok);

    // After three failed writes the file still holds what the last good write put there.
    EXPECT_EQ(FirstCell(file), "second");
    // Scratch files are named with a leading dot, so none may be left in the folder.
    for (const auto& name : FolderNames(folder.Path()))
        EXPECT_FALSE(name.starts_with(".")) << "scratch file left: " << name;
}

TEST_F(SheetWriterTest, RefusesSheetNamesExcelRefuses) {
    const std::vector<std::vector<std::string>> bad = {
        {""},
        {"a:b"},
        {"a/b"},
        {"a?b"},
        {"a*b"},
        {"[a]"},
        {"'a"},
        {"a'"},
        {std::string(32, 'x')},
        {"Sheet1", "SHEET1"},  // names that differ only in case
    };
    for (const auto& names : bad) {
        std::vector<Sheet> sheets;
        for (const auto& name : names) sheets.push_back(OneCell(name, "x"));
        // Each bad set is refused for .xls and .xlsx alike.
        for (const char* extension : {".xls", ".xlsx"})
            EXPECT_FALSE(SheetWriter::Write(folder.File(std::string("n") + extension), sheets).ok)
                << names.back() << extension;
    }
    // 31 characters, and double-byte characters whose trail byte is '\\' (0x5C) or '[' (0x5B).
    const std::string good[] = {std::string(31, 'x'), "表格", "鉢", "癧", "短信状态报告"};
    // A check that went by bytes would see '\\' or '[' inside these names and refuse them.
    for (const auto& name : good)
        EXPECT_TRUE(SheetWriter::Write(folder.File("g.xls"), {OneCell(name, "x")}).ok) << name;
}

TEST_F(SheetWriterTest, RowsPastWhatAnXlsSheetHoldsGoOnInAFurtherSheetUnderTheHeader) {
    Sheet big{"记录", {"编号", "号码"}, {}};
    // Two rows more than one .xls sheet holds.
    for (std::size_t i = 0; i < SheetWriter::kXlsRowsPerSheet + 2; ++i)
        big.rows.push_back({std::to_string(i + 1), "13800138000"});
    const fs::path file = folder.File("big.xls");
    auto result = SheetWriter::Write(file, {big});
    ASSERT_TRUE(result.ok) << result.error;

    SheetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Error();
    EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"记录", "记录 (2)"}));
    auto first = reader.ReadSheet("记录");
    auto second = reader.ReadSheet("记录 (2)");
    ASSERT_TRUE(first && second);
    // The first sheet is full, its last row numbered 65535, and the rest go on in "记录 (2)" under
    // the same header.
    ASSERT_EQ(first->rows.size(), SheetWriter::kXlsRowsPerSheet);
    EXPECT_EQ(first->rows.back()[0], "65535");
    EXPECT_EQ(second->columns, big.columns);
    EXPECT_EQ(second->rows, (std::vector<std::vector<std::string>>{{"65536", "13800138000"},
                                                                   {"65537", "13800138000"}}));
}

// Sheets sharing one header are written one after the other under a single header line, in GBK
// with CR LF, and a cell with a comma, a quote or a line break is quoted with its quotes doubled.
TEST_F(SheetWriterTest, CsvHoldsSeveralSheetsOnlyUnderOneHeaderAndIsGbkWithCrLf) {
    Sheet one{"Sheet1", {"号码", "内容"}, {{"13800138000", "a,b"}}};
    Sheet two{"Sheet2", {"号码", "内容"}, {{"13900139000", "say \"hi\"\r\nbye"}}};
    const fs::path file = folder.File("reports.csv");
    ASSERT_TRUE(SheetWriter::Write(file, {one, two}).ok);
    EXPECT_EQ(folder.Read("reports.csv"),
              "号码,内容\r\n13800138000,\"a,b\"\r\n13900139000,\"say \"\"hi\"\"\r\nbye\"\r\n");

    two.columns = {"号码", "状态"};
    // Once the second sheet's header differs, the CSV write is refused.
    EXPECT_FALSE(SheetWriter::Write(file, {one, two}).ok);
}

}  // namespace
}  // namespace mervane
