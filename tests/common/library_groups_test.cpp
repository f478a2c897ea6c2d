/*
 * Tests a list of group names kept as one slash-separated value in a section of an INI file.
 * ParseValue splits the value within the limits of a GroupListFormat; Load and Save read and write
 * that value and leave other sections alone. The name checks decide whether a new or renamed group
 * may be used, and TakeOverFile moves a data file to a new name.
 */
#include "common/library_groups.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"
#include "temp_folder.h"

using namespace mervane;

namespace {

// Section 短语组, at most 101 names, at most 2048 bytes of the value read, and empty names kept.
GroupListFormat PhraseFormat() { return {"短语组", 101, 2048, true}; }

TEST(LibraryGroups, ValueSplitsAtSlashesCutsNamesAndStopsAtTheLimits) {
    const GroupListFormat keep = PhraseFormat();
    GroupListFormat drop = keep;
    drop.keepEmptyNames = false;
    struct Case {
        std::string value;
        std::vector<std::string> keepEmpty, dropEmpty;
    };
    const Case cases[] = {
        {"同事/客户/", {"同事", "客户"}, {"同事", "客户"}},
        {"a//b/", {"a", "", "b"}, {"a", "b"}},
        {"last", {"last"}, {"last"}},
        {"", {}, {}},
        // 17 bytes: the name is cut to 16; a GBK character is never halved.
        {"abcdefghijklmnopq/", {"abcdefghijklmnop"}, {"abcdefghijklmnop"}},
        {"abcdefghijklmno中/", {"abcdefghijklmno"}, {"abcdefghijklmno"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryGroups::ParseValue(c.value, keep), c.keepEmpty) << c.value;
        EXPECT_EQ(LibraryGroups::ParseValue(c.value, drop), c.dropEmpty) << c.value;
    }

    std::string many;
    // 150 names exceed the limit, so only g0 to g100, 101 names, come back.
    for (int i = 0; i < 150; ++i) many += "g" + std::to_string(i) + "/";
    const auto names = LibraryGroups::ParseValue(many, keep);
    ASSERT_EQ(names.size(), 101u);
    EXPECT_EQ(names.back(), "g100");

    // Only the first maxValueBytes bytes of the value are read.
    const std::string longValue = std::string(2046, 'x') + "/yy/";
    EXPECT_EQ(LibraryGroups::ParseValue(longValue, keep),
              (std::vector<std::string>{std::string(16, 'x'), "y"}));
}

TEST(LibraryGroups, SaveAndLoadRoundTripTheList) {
    TempFolder folder;
    const auto ini = folder / "smssamplegroup.ini";
    {
        std::ofstream(ini, std::ios::binary)
            << "[其他]\r\nGroup=x/\r\n[短语组]\r\nGroup=节日/a//\r\n";
    }
    LibraryGroups groups(ini, PhraseFormat());
    groups.Load();
    EXPECT_EQ(groups.Names(), (std::vector<std::string>{"节日", "a", ""}));

    // Remove(2) drops the empty third name; Save writes each name followed by a slash and keeps
    // the other section as it was.
    groups.Remove(2);
    groups.Rename(1, "B");
    groups.Append("问候");
    ASSERT_TRUE(groups.Save());
    EXPECT_EQ(files::ReadFile(ini).value(),
              "[其他]\r\nGroup=x/\r\n[短语组]\r\nGroup=节日/B/问候/\r\n");

    LibraryGroups again(ini, PhraseFormat());
    again.Load();
    EXPECT_EQ(again.Names(), groups.Names());
    // Find matches names without regard to ASCII case.
    EXPECT_EQ(again.Find("b"), 1u);
}

TEST(LibraryGroups, NewNamesMustBeShortSafeUniqueFileNames) {
    TempFolder folder;
    LibraryGroups groups(folder / "g.ini", PhraseFormat());
    groups.Append("Work");
    using Check = LibraryGroups::NameCheck;
    const std::pair<std::string, Check> cases[] = {
        {"home", Check::Ok},        {"a.ini", Check::Ok},
        {"\xD5\x5C", Check::Ok},  // a GBK character whose trail byte is 0x5C
        {"", Check::Empty},         {"123456789", Check::TooLong},
        {"WORK", Check::Duplicate}, {"a/b", Check::Unsafe},
        {"a\\b", Check::Unsafe},    {".", Check::Unsafe},
        {"..", Check::Unsafe},      {".hidden", Check::Unsafe},
        {"a\tb", Check::Unsafe},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(groups.CheckNewGroup(name), expected) << name;
        EXPECT_EQ(groups.CheckRename(name), expected) << name;
    }
    // The group itself counts as taken, in any case.
    EXPECT_EQ(groups.CheckRename("work"), Check::Duplicate);

    // Work plus g1 to g100 makes 101 groups, the limit, so a new group is refused, while a rename,
    // which adds none, is still Ok.
    for (int i = 1; i < 101; ++i) groups.Append("g" + std::to_string(i));
    EXPECT_EQ(groups.CheckNewGroup("home"), Check::Full);
    EXPECT_EQ(groups.CheckRename("home"), Check::Ok);
}

TEST(LibraryGroups, TakeOverFileKeepsMovesOrCreates) {
    TempFolder folder;
    const auto oldFile = folder / "old.txt";
    const auto newFile = folder / "new.txt";
    { std::ofstream(oldFile) << "old"; }
    ASSERT_TRUE(LibraryGroups::TakeOverFile(oldFile, newFile));
    EXPECT_EQ(files::ReadFile(newFile).value(), "old");
    EXPECT_FALSE(files::FileExists(oldFile));

    { std::ofstream(oldFile) << "other"; }
    ASSERT_TRUE(LibraryGroups::TakeOverFile(oldFile, newFile));
    // The new file already exists, so nothing moves and both files keep their bytes.
    EXPECT_EQ(files::ReadFile(newFile).value(), "old");  // an existing file stays untouched
    EXPECT_TRUE(files::FileExists(oldFile));

    // An empty old path gives nothing to take over, so an empty new file is created.
    ASSERT_TRUE(LibraryGroups::TakeOverFile({}, folder / "fresh.txt"));
    EXPECT_EQ(files::ReadFile(folder / "fresh.txt").value(), "");
}

}  // namespace
