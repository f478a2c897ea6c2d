/*
 * Checks the numbers check command's per-number lines and totals against a small home built in
 * SetUp. SetUp writes a SQLite mobile.db whose list table maps seven-digit prefixes to a city. It
 * also writes a contact group file naming groups a and 黑名单, and number files for both, the second
 * holding 18900000002. Run prepends "numbers check", so each test passes only the numbers or a
 * --group or --file source.
 */
#include "cli/numbers_commands.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "common/file_names.h"
#include "common/files.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class NumbersCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("mervane_numbers_cli_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "NameCard");
        fs::create_directories(m_home / "DBMMSFile");
        sqlite3* db = nullptr;
        // sqlite3_open creates the file; the prefixes 1380000 and 1890000 match the first seven
        // digits of the test numbers.
        ASSERT_EQ(sqlite3_open((m_home / "DBMMSFile" / "mobile.db").c_str(), &db), SQLITE_OK);
        // GBK literals, as the generated database holds them.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE list(num TEXT PRIMARY KEY, city TEXT, cardtype TEXT);"
                               "INSERT INTO list VALUES('1380000', '山东省济南市', 'x');"
                               "INSERT INTO list VALUES('1890000', '北京市', 'x');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        files::AtomicReplace(m_home / "NameCard" / "NameCardgroup.ini",
                             "[联系组]\r\nGroup=a/黑名单/\r\n");
        files::AtomicReplace(m_home / "NameCard" / files::FsPath("黑名单.txt"),
                             "'x\t'18900000002\r\n");
        // Group a repeats 13800000001 and holds the short 123, for the group source test.
        files::AtomicReplace(m_home / "NameCard" / "a.txt",
                             "'x\t'13800000001\r\n'y\t'123\r\n'z\t'13800000001\r\n");
    }
    void TearDown() override { fs::remove_all(m_home); }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), {"numbers", "check"});
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    fs::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(NumbersCommandsTest, ReportsEachNumberAndTheTotals) {
    EXPECT_EQ(Run({"13800000001", "123", "13800000001", "18900000002", "17000000000",
                   "106571234567890123456"}),
              kExitDone);
    // 13800000001 is at positions 1 and 3, so both lines say repeated and the repeat line lists
    // 1,3. 123 is abnormal, and 18900000002 is in the blacklist file. valid 5 is every number but
    // 123, repeated counts both copies, and the 21-digit number is valid yet counted as overlong.
    // Carriers differ although cardtype is x in both rows. The carrier and region tallies cover
    // the 5 valid numbers, and the region keeps only the province of 山东省济南市.
    EXPECT_EQ(m_out.str(), Utf8(u8"number: 13800000001\t重复\t中国移动\t山东省济南市\t\n"
                                u8"number: 123\t异常\t未知\t未知\t\n"
                                u8"number: 13800000001\t重复\t中国移动\t山东省济南市\t\n"
                                u8"number: 18900000002\t正常\t中国电信\t北京市\tblacklisted\n"
                                u8"number: 17000000000\t正常\t未知\t未知\t\n"
                                u8"number: 106571234567890123456\t正常\t未知\t未知\t\n"
                                u8"repeat: 13800000001\t1,3\n"
                                u8"valid: 5\n"
                                u8"abnormal: 1\n"
                                u8"repeated: 2\n"
                                u8"blacklisted: 1\n"
                                u8"overlong: 1\n"
                                u8"carrier: 未知\t2\n"
                                u8"carrier: 中国移动\t2\n"
                                u8"carrier: 中国电信\t1\n"
                                u8"region: 山东省\t2\n"
                                u8"region: 未知\t2\n"
                                u8"region: 北京市\t1\n"));
}

TEST_F(NumbersCommandsTest, ReadsAGroupOrAFileAndWantsExactlyOneSource) {
    // Group names match regardless of case: A finds group a, giving 2 valid, 1 abnormal and both
    // copies repeated.
    EXPECT_EQ(Run({"--group", "A"}), kExitDone);
    EXPECT_NE(m_out.str().find("valid: 2\nabnormal: 1\nrepeated: 2\n"), std::string::npos);
    // A UTF-8 BOM, mixed CR LF and LF line ends, a blank line and surrounding spaces are all
    // tolerated, leaving two numbers.
    files::AtomicReplace(m_home / "n.txt",
                         "\xEF\xBB\xBF"
                         "13800000001\r\n\r\n 18900000002 \n");
    EXPECT_EQ(Run({"--file", (m_home / "n.txt").string()}), kExitDone);
    EXPECT_NE(m_out.str().find("valid: 2\nabnormal: 0\nrepeated: 0\nblacklisted: 1\n"),
              std::string::npos);
    EXPECT_EQ(Run({"--group", "none"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no group named none\n");
    EXPECT_EQ(Run({"--file", (m_home / "none.txt").string()}), kExitRefused);
    // Exactly one source, numbers, --group or --file, must be given; none or two is a usage error.
    EXPECT_EQ(Run({}), kExitUsage);
    EXPECT_EQ(Run({"--group", "a", "13800000001"}), kExitUsage);
}

}  // namespace
}  // namespace mervane::cli
