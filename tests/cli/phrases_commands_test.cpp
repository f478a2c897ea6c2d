/*
 * Checks the phrases command family against an SMSSample folder with two groups: 节日, whose file
 * holds two phrases, and 空, which has no file at all. The tests list the groups with their phrase
 * counts, list one group, and add a phrase before reading the group file back.
 */
#include "cli/phrases_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "common/file_names.h"
#include "common/files.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class PhrasesCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_home / "SMSSample");
        files::AtomicReplace(m_home / "SMSSample" / "smssamplegroup.ini",
                             "[短语组]\r\nGroup=节日/空/\r\n");
        files::AtomicReplace(m_home / "SMSSample" / files::FsPath("节日.txt"),
                             "新年快乐\r\n中秋快乐\r\n");
        m_folder.UseAsLockFolder();
    }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), "phrases");
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    test::CliHome m_folder{"mervane_phrases_cli_"};
    // Initialised from m_folder, which must stay declared first for this to work.
    const fs::path m_home = m_folder.Path();
    std::ostringstream m_out, m_err;
};

TEST_F(PhrasesCommandsTest, ListsGroupsAndPhrasesAndAddsOne) {
    EXPECT_EQ(Run({"groups"}), kExitDone);
    // A group whose file is missing counts 0 phrases.
    EXPECT_EQ(m_out.str(), Utf8(u8"group: 节日\t2\ngroup: 空\t0\ncount: 2\n"));
    EXPECT_EQ(Run({"list", "--group", Utf8(u8"节日")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"phrase: 新年快乐\nphrase: 中秋快乐\ncount: 2\n"));
    EXPECT_EQ(Run({"add", "--group", Utf8(u8"空"), "--text", Utf8(u8"早安")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"phrase: 早安\ncount: 1\n"));
    // Adding creates the group's missing file and ends the phrase with CR LF.
    EXPECT_EQ(files::ReadFile(m_home / "SMSSample" / files::FsPath("空.txt")).value(), "早安\r\n");
    EXPECT_EQ(Run({"add", "--group", "x", "--text", "y"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no group named x\n");
    // Text of spaces only counts as empty.
    EXPECT_EQ(Run({"add", "--group", Utf8(u8"空"), "--text", "  "}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: the phrase is empty\n");
}

}  // namespace
}  // namespace mervane::cli
