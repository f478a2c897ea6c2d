/*
 * Tests the sms family's count and compile commands in a fresh folder that holds a forbidden-word
 * file and a GBK people.csv. Compile builds the argument list for one compile from people.csv to
 * out.txt plus any extra options, and Out reads the result back, giving (none) when nothing was
 * written.
 */
#include "cli/sms_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "common/files.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class SmsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("mervane_sms_cli_" + std::to_string(getpid()));
        // Removing the folder first drops any out.txt left from an earlier run, which the (none)
        // check relies on.
        fs::remove_all(m_home);
        fs::create_directories(m_home / "Parameter");
        files::AtomicReplace(m_home / "Parameter" / "blackword.txt", "坏词\r\n");
        // A .csv sheet: GBK, one number written with an exponent, one row without a number.
        files::AtomicReplace(m_home / "people.csv",
                             "姓名,手机,金额\r\n甲,13800000001,1\r\n乙,1.3800138E10,2.0\r\n"
                             "丙,,3\r\n丁,13800000004,4\r\n");
    }
    void TearDown() override { fs::remove_all(m_home); }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), "sms");
        return RunCommandLine(args, m_home, m_out, m_err);
    }
    std::vector<std::string> Compile(std::vector<std::string> more) {
        std::vector<std::string> args = {"compile", "--sheet", (m_home / "people.csv").string(),
                                         "--out", (m_home / "out.txt").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    std::string Out() { return files::ReadFile(m_home / "out.txt").value_or("(none)"); }

    fs::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(SmsCommandsTest, CountsCharactersSegmentsAndForbiddenWords) {
    // 71 single-byte characters take two segments; the forbidden list is empty, so the command is
    // done.
    EXPECT_EQ(Run({"count", "--text", std::string(71, 'a')}), kExitDone);
    EXPECT_EQ(m_out.str(), "characters: 71\nsegments: 2\ndouble-byte: no\nforbidden: \n");
    // Chinese text is counted per character, 5 here, and the word from blackword.txt makes the
    // count refused while it still prints the counts.
    EXPECT_EQ(Run({"count", "--text", Utf8(u8"你好，坏词")}), kExitRefused);
    EXPECT_EQ(m_out.str(),
              Utf8(u8"characters: 5\nsegments: 1\ndouble-byte: yes\nforbidden: 坏词\n"));
}

TEST_F(SmsCommandsTest, CompilesOneLinePerRowWithANumber) {
    // "誠" ends in the byte of a backslash in GBK: only the real backslash is escaped.
    EXPECT_EQ(
        Run(Compile({"--template", Utf8(u8"#姓名#:#金额#元\t##誠\\"), "--phone-column", "2"})),
        kExitDone);
    EXPECT_EQ(m_out.str(), "rows: 3\nskipped: 1\n");
    EXPECT_EQ(Out(), Utf8(u8"13800000001\t甲:1元\\t#誠\\\\\n13800138000\t乙:2元\\t#誠\\\\\n"
                          u8"13800000004\t丁:4元\\t#誠\\\\\n"));

    // --start 2 --end 3 picks the second and third data rows, 乙 and 丙. 丙 has no number, so 1 row
    // is written and 1 is skipped.
    EXPECT_EQ(Run(Compile({"--template", Utf8(u8"#金额#"), "--phone-column", "2", "--start", "2",
                           "--end", "3"})),
              kExitDone);
    EXPECT_EQ(m_out.str(), "rows: 1\nskipped: 1\n");
    EXPECT_EQ(Out(), "13800138000\t2\n");
}

TEST_F(SmsCommandsTest, RefusesWhatTheCompileRefuses) {
    // A column the sheet lacks and a forbidden word in the template are both refused, each with
    // the message the compile gives.
    EXPECT_EQ(Run(Compile({"--template", Utf8(u8"#地址#"), "--phone-column", "2"})), kExitRefused);
    EXPECT_EQ(m_out.str(), Utf8(u8"error: 编译失败，请检查代码与起始行、终止行、表名称设置!\n"));
    EXPECT_EQ(Run(Compile({"--template", Utf8(u8"坏词#姓名#"), "--phone-column", "2"})),
              kExitRefused);
    EXPECT_EQ(m_out.str(), Utf8(u8"error: 您编辑的短信有敏感文字，敬请删除，谢谢。\n"));
    // Column 0 is a number out of range and is refused, while a word is not a number at all and is
    // a usage error; none of these calls writes out.txt.
    EXPECT_EQ(Run(Compile({"--template", "x", "--phone-column", "0"})), kExitRefused);
    EXPECT_EQ(Run(Compile({"--template", "x", "--phone-column", "two"})), kExitUsage);
    EXPECT_EQ(Out(), "(none)");
}

}  // namespace
}  // namespace mervane::cli
