/*
 * Runs recipients load on a numbers file written for each test and checks the totals it prints.
 * SetUp gives a blacklist group holding 13900000000. Capacity writes the MaxSelectPhoneNumber
 * setting that limits how many numbers are added.
 */
#include "cli/recipients_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "common/file_names.h"
#include "common/files.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

class RecipientsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("mervane_recipients_cli_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home / "NameCard");
        fs::create_directories(m_home / "Parameter");
        files::AtomicReplace(m_home / "NameCard" / "NameCardgroup.ini",
                             "[联系组]\r\nGroup=黑名单/\r\n");
        files::AtomicReplace(m_home / "NameCard" / files::FsPath("黑名单.txt"),
                             "'x\t'13900000000\r\n");
    }
    void TearDown() override { fs::remove_all(m_home); }

    void Capacity(int n) {
        files::AtomicReplace(m_home / "Parameter" / "sysconfig.ini",
                             "[电话号码]\r\nMaxSelectPhoneNumber=" + std::to_string(n) + "\r\n");
    }
    int Load(const std::string& bytes) {
        files::AtomicReplace(m_home / "numbers.txt", bytes);
        return Run({"recipients", "load", "--file", (m_home / "numbers.txt").string()});
    }
    int Run(const std::vector<std::string>& args) {
        m_out.str("");
        m_err.str("");
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    fs::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(RecipientsCommandsTest, CountsAFileByTheListRulesWithoutKeepingAnything) {
    // A single number, a range, a landline form, an entry starting with a dash, the blacklisted
    // number with +86 in front, a number containing a letter and a blank line give these totals.
    EXPECT_EQ(Load("13800000001\r\n13800000000-13800000004\r\n010-12345678\r\n-123456\r\n"
                   "+8613900000000\r\n1380000000a\r\n\r\n"),
              kExitDone);
    EXPECT_EQ(m_out.str(), "added: 5\nrefused: 2\nskipped: 3\nfull: no\n");
}

// With room for 3, the fourth number is counted neither as refused nor as skipped; the run just
// reports full.
TEST_F(RecipientsCommandsTest, SaysWhenTheListIsFull) {
    Capacity(3);
    EXPECT_EQ(Load("13800000001\n13800000002\n13800000003\n13800000004\n"), kExitDone);
    EXPECT_EQ(m_out.str(), "added: 3\nrefused: 0\nskipped: 0\nfull: yes\n");
}

TEST_F(RecipientsCommandsTest, RefusesAFileThatCannotBeRead) {
    EXPECT_EQ(Run({"recipients", "load", "--file", (m_home / "none.txt").string()}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: cannot read " + (m_home / "none.txt").string() + "\n");
    // Without --file the command is a usage error rather than a refusal.
    EXPECT_EQ(Run({"recipients", "load"}), kExitUsage);
}

}  // namespace
}  // namespace mervane::cli
