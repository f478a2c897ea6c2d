/*
 * Tests sheet dump, which prints a workbook sheet as columns:, row: and count: lines. SetUp writes
 * a two-sheet book.xls into a folder named after the process id. Run prepends sheet dump to the
 * arguments and passes that folder as the home.
 */
#include "cli/sheet_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "sheets/sheet_writer.h"

namespace mervane::cli {
namespace {

// The test sources are compiled to GBK; the command line speaks UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class SheetDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = std::filesystem::temp_directory_path() /
                 ("mervane_sheet_cli_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_home);
        // The second data row holds a tab and a CR LF inside its cells, which the dump escapes so
        // that each row stays one tab-separated line.
        Sheet first{"Sheet1", {"姓名", "手机"}, {{"张三", "13800138000"}, {"a\tb", "x\r\ny"}}};
        Sheet second{"名单", {"编号"}, {{"1"}, {"2"}, {"3"}}};
        ASSERT_TRUE(SheetWriter::Write(m_home / "book.xls", {first, second}).ok);
    }
    void TearDown() override { std::filesystem::remove_all(m_home); }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), {"sheet", "dump"});
        return RunCommandLine(args, m_home, m_out, m_err);
    }
    std::string File() const { return (m_home / "book.xls").string(); }

    std::filesystem::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(SheetDumpTest, PrintsColumnsRowsAndCountOfTheFirstSheetInUtf8) {
    // Without --sheet the first sheet is dumped, and count is the number of data rows, not
    // counting the header.
    EXPECT_EQ(Run({"--file", File()}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"columns: 姓名\t手机\n"
                                u8"row: 张三\t13800138000\n"
                                u8"row: a\\tb\tx\\r\\ny\n"
                                u8"count: 2\n"));
}

TEST_F(SheetDumpTest, PicksTheSheetByItsName) {
    EXPECT_EQ(Run({"--file", File(), "--sheet", Utf8(u8"名单")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"columns: 编号\nrow: 1\nrow: 2\nrow: 3\ncount: 3\n"));
}

TEST_F(SheetDumpTest, RefusesAMissingSheetOrFileAndAsksForTheFile) {
    // A missing sheet and a missing file are both refused, with the error on the output stream,
    // while a call with no arguments at all is a usage error.
    EXPECT_EQ(Run({"--file", File(), "--sheet", "Sheet9"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no sheet named \"Sheet9\"\n");
    EXPECT_EQ(Run({"--file", (m_home / "none.xls").string()}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: file not found: " + (m_home / "none.xls").string() + "\n");
    EXPECT_EQ(Run({}), kExitUsage);
}

}  // namespace
}  // namespace mervane::cli
