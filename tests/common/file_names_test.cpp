/*
 * Checks how GBK file names turn into file-system paths and back, which names may be used as one
 * path part, and how stored paths are resolved so that only targets under a given folder come
 * back. Each test works in its own TempFolder.
 */
#include "common/file_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "temp_folder.h"

using namespace mervane::files;
namespace fs = std::filesystem;

namespace {

TEST(FileNames, GbkPathsReachTheFileSystemAsUtf8AndComeBack) {
    TempFolder dir;
    // "晚报.jpg" in GBK; "表" ends in the trail byte 0x5C and must not become a separator.
    const std::string picture = "\xCD\xED\xB1\xA8.jpg";
    const std::string table = "\xB1\xED.txt";
    // The two names are joined with a slash and with a backslash, so FsPath is expected to take
    // either as a separator.
    std::ofstream(FsPath((dir.Path().string() + "/") + picture)) << "x";
    std::ofstream(FsPath((dir.Path().string() + "\\") + table)) << "y";
    // (this file's narrow literals are GBK, so the UTF-8 names are spelled as u8 literals)
    EXPECT_TRUE(fs::exists(dir.Path() / fs::path(u8"晚报.jpg")));
    EXPECT_TRUE(fs::exists(dir.Path() / fs::path(u8"表.txt")));
    // GbkName must give back the very GBK bytes the file was created with.
    EXPECT_EQ(GbkName(fs::path(u8"晚报.jpg")), picture);
}

TEST(FileNames, SafeNamesRefuseSeparatorsDotsAndControls) {
    const std::pair<std::string, bool> cases[] = {
        {"3.15\xCD\xED\xB1\xA8", true}, {"\xB1\xED", true},  // trail byte 0x5C
        {"a.ini", true},  {"", false},    {".", false},        {"..", false},
        {".hidden", false}, {"a/b", false}, {"a\\b", false},   {"a\tb", false},
        {std::string("a\0b", 3), false},  {"\x7F", false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeName(name), safe) << name;
}

TEST(FileNames, StoredPathsAreFollowedOnlyInsideTheFolder) {
    TempFolder dir;
    fs::create_directories(dir / "SaveMMSFile" / "a");
    // The link leads out of the folder, so a path through it must be refused even though its text
    // stays inside.
    fs::create_symlink("/etc", dir / "SaveMMSFile" / "out");
    const fs::path home = dir.Path();
    EXPECT_EQ(ResolveInside(home, "SaveMMSFile\\a\\1.jpg"), home / "SaveMMSFile" / "a" / "1.jpg");
    EXPECT_EQ(ResolveInside(home, (home / "SaveMMSFile/a/2.jpg").string()),
              home / "SaveMMSFile" / "a" / "2.jpg");
    for (const std::string& bad : std::vector<std::string>{"../x.jpg", "SaveMMSFile/../../x", "/etc/passwd",
                                  "SaveMMSFile/out/passwd", "", std::string("a\0b", 3)})
        EXPECT_FALSE(ResolveInside(home, bad)) << bad;
}

}  // namespace
