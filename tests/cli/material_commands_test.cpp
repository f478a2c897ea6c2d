/*
 * Drives the material command family end to end through RunCommandLine against a throwaway home
 * folder. Each test starts from the working folders plus two loose files, a picture named .png and
 * a .doc file, so add can be tried with an accepted type and a refused one. Run clears both
 * streams first, so each exact comparison sees only the last command's output.
 */
#include "cli/material_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "cli/command_family.h"
#include "common/files.h"
#include "shell/working_folders.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

// Reinterprets the char8_t literal's bytes as char without converting them, so they compare
// directly with the UTF-8 the commands print.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MaterialCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named by process id so parallel test processes get separate folders; the
        // remove_all first clears anything a crashed earlier run with the same id left behind.
        m_home = fs::temp_directory_path() / ("mervane_material_cli_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        ASSERT_TRUE(CreateWorkingFolders(m_home));
        // Only 100 bytes of 'p', not a real image, yet add accepts it below.
        ASSERT_TRUE(files::AtomicReplace(m_home / u8"晚报.png", std::string(100, 'p')));
        ASSERT_TRUE(files::AtomicReplace(m_home / "notes.doc", "x"));
    }
    void TearDown() override { fs::remove_all(m_home); }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), "material");
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    fs::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(MaterialCommandsTest, GroupsMaterialsAddAndRemove) {
    EXPECT_EQ(Run({"add-group", "--group", Utf8(u8"风景")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"group: 风景\ncount: 1\n"));
    EXPECT_EQ(Run({"groups"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"group: 风景\ncount: 1\n"));

    const std::string picture = (m_home / u8"晚报.png").string();
    EXPECT_EQ(Run({"add", "--group", Utf8(u8"风景"), "--file", picture, "--title", Utf8(u8"西湖"),
                   "--text", "a\tb"}),
              kExitDone);
    // The material is named by a running number in the group, starting at 0001 and keeping the
    // source extension, and the given title follows after a tab.
    EXPECT_EQ(m_out.str(), Utf8(u8"material: 0001.png\t西湖\ncount: 1\n"));
    EXPECT_EQ(Run({"add", "--group", Utf8(u8"风景"), "--file", picture}), kExitDone);
    // Without --title the new file name stands in as the title, and count is the group's material
    // total.
    EXPECT_EQ(m_out.str(), "material: 0002.png\t0002.png\ncount: 2\n");

    EXPECT_EQ(Run({"list", "--group", Utf8(u8"风景")}), kExitDone);
    const std::string listed = m_out.str();
    EXPECT_NE(listed.find(Utf8(u8"material: 0001.png\t西湖\n")), std::string::npos);
    EXPECT_NE(listed.find("material: 0002.png\t0002.png\n"), std::string::npos);
    EXPECT_NE(listed.find("count: 2\n"), std::string::npos);

    EXPECT_EQ(Run({"remove", "--group", Utf8(u8"风景"), "--material", "0001.png"}), kExitDone);
    EXPECT_EQ(m_out.str(), "removed: 0001.png\ncount: 1\n");
    // Removing a material also deletes its companion .txt in the group folder under MMSSample.
    EXPECT_FALSE(fs::exists(m_home / "MMSSample" / u8"风景" / "0001.txt"));
}

TEST_F(MaterialCommandsTest, RefusalsUseTheProgramsWords) {
    EXPECT_EQ(Run({"add-group", "--group", "../x"}), kExitRefused);
    EXPECT_EQ(Run({"add-group", "--group", "g"}), kExitDone);
    // Refused because it matches the existing group g apart from case.
    EXPECT_EQ(Run({"add-group", "--group", "G"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: the group exists already\n");
    const std::string doc = (m_home / "notes.doc").string();
    EXPECT_EQ(Run({"add", "--group", "g", "--file", doc}), kExitRefused);
    EXPECT_EQ(m_out.str(), Utf8(u8"error: 不支持该文件类型:") + doc + "\n");
    // A .jpg that does not exist gets past the type check that refused the .doc, but fails on
    // adding with a different message.
    EXPECT_EQ(Run({"add", "--group", "g", "--file", (m_home / "gone.jpg").string()}), kExitRefused);
    EXPECT_EQ(m_out.str(), Utf8(u8"error: 添加图片失败！\n"));
    EXPECT_EQ(Run({"list", "--group", "nope"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no group named \"nope\"\n");
    // A material name that climbs out of the group folder is refused, like the group name ../x
    // above.
    EXPECT_EQ(Run({"remove", "--group", "g", "--material", "../../x"}), kExitRefused);
}

}  // namespace
}  // namespace mervane::cli
