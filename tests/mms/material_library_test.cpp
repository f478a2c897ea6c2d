/*
 * Tests the material library inside a scratch program folder. Each test first gets working folders
 * and a "风景" group from SetUp, then writes files into the group's folder under MMSSample or adds
 * them through the library. The checks cover numbering, size and kind limits, the title and text
 * file, listing, group names, and renaming or trashing groups. XDG_DATA_HOME is pointed into the
 * scratch folder so a removed group lands in a trash the test can inspect, and TearDown clears it
 * again.
 */
#include "mms/material_library.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/files.h"
#include "shell/working_folders.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
using Kind = MaterialLibrary::AddResult::Kind;

class MaterialLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (folder.Path() / "trash-home").c_str(), 1);
        ASSERT_TRUE(CreateWorkingFolders(folder.Path()));
        ASSERT_EQ(library.AddGroup("风景").change, LibraryGroups::GroupChange::Done);
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    fs::path Group() const { return folder.Path() / "MMSSample" / u8"风景"; }
    // The file is filled with 'g' bytes, so only its size and extension matter to Add. The
    // returned name is in the GbkName form that Add takes as its source.
    std::string File(const std::string& name, std::size_t bytes) {
        EXPECT_TRUE(files::AtomicReplace(folder.Path() / name, std::string(bytes, 'g')));
        return files::GbkName(folder.Path() / name);
    }
    std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }

    test::ProgramFolder folder;
    // Members are built in declaration order, so the folder exists before the library is given its
    // path.
    MaterialLibrary library{folder.Path()};
};

TEST_F(MaterialLibraryTest, BitmapTakesTheFirstFreeNumberAsJpeg) {
    // With 0001 and 0003 taken, 2 is the first free number, whatever the other file's extension.
    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.jpg", "j"));
    ASSERT_TRUE(files::AtomicReplace(Group() / "0003.png", "p"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(0x336699);
    ASSERT_TRUE(image.save(QString::fromStdString((folder.Path() / "a.bmp").string())));

    const auto added = library.Add("风景", files::GbkName(folder.Path() / "a.bmp"), "", "");
    ASSERT_EQ(added.kind, Kind::Ok);
    EXPECT_EQ(added.file, "0002.jpg");
    EXPECT_FALSE(QImage(QString::fromStdString((Group() / "0002.jpg").string()), "JPG").isNull());
    EXPECT_FALSE(fs::exists(Group() / "0002.txt"));  // nothing to say: no text file
}

// A leftover text file keeps its number taken: a new picture must not inherit its title.
TEST_F(MaterialLibraryTest, NumberIsFreeOnlyWhenNoFileOfItExists) {
    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.gif", "g"));
    ASSERT_TRUE(files::AtomicReplace(Group() / "0002.txt", "old title\r\n"));
    // Both the picture 0001 and the lone text file 0002 hold their numbers, so 3 is the first free
    // one.
    EXPECT_EQ(library.FreeNumber("风景"), 3);
    // Writing 0003 to 1000 leaves every number from 1 to 1000 taken, so the next Add reports Full.
    for (int n = 3; n <= 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.jpg", n);
        std::ofstream(Group() / name).put('j');  // quicker than an atomic write, 998 times
    }
    EXPECT_EQ(library.Add("风景", File("x.jpg", 10), "", "").kind, Kind::Full);
}

TEST_F(MaterialLibraryTest, GifMustBeShorterThan81Kilobytes) {
    // 81 * 1024 - 1 = 82943 bytes is accepted, and 82944 fails. The failed add leaves no file
    // behind, as the list that follows shows.
    EXPECT_EQ(library.Add("风景", File("small.gif", 81 * 1024 - 1), "", "").kind, Kind::Ok);
    EXPECT_EQ(library.Add("风景", File("large.gif", 81 * 1024), "", "").kind, Kind::Failed);
    EXPECT_EQ(library.List("风景"), std::vector<std::string>{"0001.gif"});
    EXPECT_EQ(library.Add("风景", File("notes.doc", 10), "", "").kind, Kind::Unsupported);
    EXPECT_EQ(library.Add("无此组", File("x.jpg", 10), "", "").kind, Kind::NoGroup);
}

TEST_F(MaterialLibraryTest, TitleAndTextRoundTripAndClearingRemovesTheTextFile) {
    const auto added = library.Add("风景", File("x.png", 10), "西湖", "line 1\r\nline 2");
    ASSERT_EQ(added.kind, Kind::Ok);
    // The title goes on the first line and the text follows it, with every line ended by CRLF.
    EXPECT_EQ(files::ReadFile(Group() / "0001.txt"), "西湖\r\nline 1\r\nline 2\r\n");
    auto material = library.Read("风景", "0001.png");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->title, "西湖");
    EXPECT_EQ(material->text, "line 1\r\nline 2\r\n");

    ASSERT_TRUE(library.Edit("风景", "0001.png", "", "only text"));
    // An empty title is written as a single space, so the text still starts on the second line.
    EXPECT_EQ(files::ReadFile(Group() / "0001.txt"), " \r\nonly text\r\n");
    ASSERT_TRUE(library.Edit("风景", "0001.png", "", ""));
    EXPECT_FALSE(fs::exists(Group() / "0001.txt"));
    // Once the text file is gone, the title falls back to the picture's file name.
    EXPECT_EQ(library.Read("风景", "0001.png")->title, "0001.png");
}

TEST_F(MaterialLibraryTest, TextIsReadWholeUpToTwentyKilobytes) {
    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.jpg", "j"));
    std::string lines;
    while (lines.size() < 30000) lines += std::string(98, 'a') + "\r\n";
    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.txt", "title\r\n" + lines));
    const auto material = library.Read("风景", "0001.jpg");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->text.size(), MaterialLibrary::kMaxTextBytes);
    EXPECT_EQ(material->text, lines.substr(0, MaterialLibrary::kMaxTextBytes));
}

TEST_F(MaterialLibraryTest, ListShowsPicturesOnly) {
    for (const char* name : {"0001.jpg", "0002.JPEG", "0003.txt", "0004.tiff", "x.doc",
                             "name-longer-than-16.jpg", "0005.gif"})
        ASSERT_TRUE(files::AtomicReplace(Group() / name, ""));
    // The txt, the doc and the .jpg whose name is longer than 16 characters are all left out of
    // the list.
    EXPECT_EQ(Sorted(library.List("风景")),
              (std::vector<std::string>{"0001.jpg", "0002.JPEG", "0004.tiff", "0005.gif"}));
}

TEST_F(MaterialLibraryTest, GroupNamesAreCheckedAndRemovedGroupsGoToTheTrash) {
    using Check = LibraryGroups::NameCheck;
    const std::pair<const char*, Check> cases[] = {
        {"..", Check::Unsafe},      {"a/b", Check::Unsafe},        {".x", Check::Unsafe},
        {"风景", Check::Duplicate}, {"123456789", Check::TooLong}, {"", Check::Empty}};
    for (const auto& [name, check] : cases) EXPECT_EQ(library.AddGroup(name).check, check) << name;

    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.jpg", "j"));
    ASSERT_TRUE(library.RemoveGroup("风景"));
    EXPECT_FALSE(fs::exists(Group()));
    // The removed folder is found under Trash/files in the data home set in SetUp, with its
    // content intact.
    EXPECT_TRUE(fs::exists(folder.Path() / "trash-home/Trash/files" / u8"风景" / "0001.jpg"));
    // A fresh library loading from disk shows that the removal was stored, not only kept in
    // memory.
    MaterialLibrary reloaded(folder.Path());
    reloaded.Load();
    EXPECT_EQ(reloaded.Groups().Count(), 0u);
}

TEST_F(MaterialLibraryTest, RenamingTakesTheOldFolder) {
    ASSERT_TRUE(files::AtomicReplace(Group() / "0001.jpg", "j"));
    ASSERT_EQ(library.RenameGroup("风景", "山水").change, LibraryGroups::GroupChange::Done);
    EXPECT_EQ(library.List("山水"), std::vector<std::string>{"0001.jpg"});
    MaterialLibrary reloaded(folder.Path());
    reloaded.Load();
    EXPECT_EQ(reloaded.Groups().Names(), std::vector<std::string>{"山水"});
}

}  // namespace
}  // namespace mervane
