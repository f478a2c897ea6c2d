/*
 * Checks PhraseLibrary against a real program folder. The folder holds the group list in
 * smssamplegroup.ini and one text file per group, and the library holds the current group's rows
 * with their ordinals and a modified flag. Each test writes files with AtomicReplace and drives
 * load, edit, save, group changes or text import and export. It then inspects both the rows and
 * the bytes on disk.
 */
#include "addressbook/phrase_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

class PhraseLibraryTest : public ::testing::Test {
protected:
    // This runs after the members are built, so m_library already knows its folder. Creating the
    // folder lets the list and group files be written before the first load.
    PhraseLibraryTest() { fs::create_directories(m_library.Folder()); }
    void WriteList(const std::string& value) {
        files::AtomicReplace(m_library.Folder() / "smssamplegroup.ini",
                             "[短语组]\r\nGroup=" + value + "\r\n");
    }
    void WriteGroup(const std::string& group, const std::string& bytes) {
        files::AtomicReplace(m_library.GroupFile(group), bytes);
    }
    std::string ReadGroup(const std::string& group) {
        return files::ReadFile(m_library.GroupFile(group)).value_or("<missing>");
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& row : m_library.Phrases()) texts.push_back(row.text);
        return texts;
    }

    test::ProgramFolder m_folder;
    // Declared after m_folder because members are built in declaration order and the library is
    // given the folder's path.
    PhraseLibrary m_library{m_folder.Path()};
};

TEST_F(PhraseLibraryTest, LoadsGroupsAndTrimmedPhrases) {
    // The empty name between the two slashes is kept as a group, while the trailing slash adds
    // none. Blank and whitespace-only lines are dropped and the rest trimmed, and the second kept
    // row gets ordinal 2.
    WriteList("节日//问候/");
    WriteGroup("节日", "  新年快乐 \r\n\r\n   \r\n中秋快乐\n");
    m_library.LoadPhraseGroups();
    EXPECT_EQ(m_library.Groups().Names(), (std::vector<std::string>{"节日", "", "问候"}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"新年快乐", "中秋快乐"}));
    EXPECT_EQ(m_library.Phrases()[1].ordinal, 2u);
    EXPECT_FALSE(m_library.Modified());
}

TEST_F(PhraseLibraryTest, EditingNewAndDeleteKeepTheRowsAndTheFlag) {
    WriteList("a/");
    m_library.LoadPhraseGroups();
    // Typing into an empty list makes row "1".
    EXPECT_EQ(m_library.EditText(std::nullopt, "你好"), 0u);
    EXPECT_EQ(m_library.Phrases()[0].ordinal, 1u);
    EXPECT_TRUE(m_library.Modified());
    // Typing with no row selected adds a row rather than losing the text.
    EXPECT_EQ(m_library.EditText(std::nullopt, "再见"), 1u);
    EXPECT_EQ(m_library.EditText(0u, "您好"), 0u);
    // "新建短语" twice appends one empty row.
    EXPECT_EQ(m_library.NewPhrase(), 2u);
    // The second call adds nothing and returns the same empty row, index 2.
    EXPECT_EQ(m_library.NewPhrase(), 2u);
    // A text with a line break is written out as two lines of the file, each ended with CRLF.
    EXPECT_EQ(m_library.EditText(2u, "第一行\r\n第二行"), 2u);
    ASSERT_TRUE(m_library.SavePhrases());
    EXPECT_FALSE(m_library.Modified());
    EXPECT_EQ(ReadGroup("a"), "您好\r\n再见\r\n第一行\r\n第二行\r\n");

    // Deleting rows 2 and 0 leaves one row and returns 0 as the row to select. Deleting the last
    // row returns nullopt.
    EXPECT_EQ(m_library.DeletePhrases(std::vector<std::size_t>{2, 0}), 0u);
    EXPECT_EQ(Texts(), std::vector<std::string>{"再见"});
    EXPECT_EQ(m_library.Phrases()[0].ordinal, 2u);  // not renumbered until loaded again
    EXPECT_EQ(m_library.DeletePhrases(std::vector<std::size_t>{0}), std::nullopt);
    ASSERT_TRUE(m_library.SavePhrases());
    EXPECT_EQ(ReadGroup("a"), "");
}

TEST_F(PhraseLibraryTest, AFailedSaveKeepsTheModifiedFlag) {
    WriteList("a/");
    m_library.LoadPhraseGroups();
    m_library.AddPhrase("x");
    // A directory in the group file's place makes the write fail.
    fs::create_directories(m_library.GroupFile("a"));
    EXPECT_FALSE(m_library.SavePhrases());
    EXPECT_TRUE(m_library.Modified());
}

TEST_F(PhraseLibraryTest, DeletingTheCurrentGroupLoadsAnother) {
    WriteList("a/b/c/");
    WriteGroup("a", "甲\r\n");
    WriteGroup("b", "乙\r\n");
    WriteGroup("c", "丙\r\n");
    m_library.LoadPhraseGroups();
    ASSERT_TRUE(m_library.SelectGroup(1));
    m_library.AddPhrase("unsaved");
    // The removed group was current, so group "a" is loaded from its file. The unsaved row is
    // dropped, the flag is cleared, and the removed group's file is deleted.
    ASSERT_TRUE(m_library.RemoveGroups(std::vector<std::size_t>{1}));
    EXPECT_EQ(m_library.CurrentGroupName(), "a");
    EXPECT_EQ(Texts(), std::vector<std::string>{"甲"});
    EXPECT_FALSE(m_library.Modified());
    ASSERT_TRUE(m_library.SavePhrases());
    EXPECT_EQ(ReadGroup("a"), "甲\r\n");
    EXPECT_FALSE(files::FileExists(m_library.GroupFile("b")));

    // Removing another group keeps the current one current.
    ASSERT_TRUE(m_library.SelectGroup(1));
    // Group "c" was at index 1 and moves to 0 once "a" goes.
    ASSERT_TRUE(m_library.RemoveGroups(std::vector<std::size_t>{0}));
    EXPECT_EQ(m_library.CurrentGroupName(), "c");
    EXPECT_EQ(m_library.CurrentGroup(), 0u);
}

TEST_F(PhraseLibraryTest, GroupsAreAddedAndRenamedWithTheirFiles) {
    WriteList("a/");
    WriteGroup("a", "甲\r\n");
    m_library.LoadPhraseGroups();
    EXPECT_EQ(m_library.AddGroup("../x").check, LibraryGroups::NameCheck::Unsafe);
    // "A" clashes with the existing "a", so the duplicate check ignores case.
    EXPECT_EQ(m_library.AddGroup("A").check, LibraryGroups::NameCheck::Duplicate);
    ASSERT_EQ(m_library.RenameGroup(0, "新").change, PhraseLibrary::GroupChange::Done);
    EXPECT_EQ(ReadGroup("新"), "甲\r\n");
    // A new group becomes current and gets an empty file, and the list file is rewritten with the
    // renamed group.
    ASSERT_EQ(m_library.AddGroup("b").change, PhraseLibrary::GroupChange::Done);
    EXPECT_EQ(m_library.CurrentGroupName(), "b");
    EXPECT_EQ(ReadGroup("b"), "");
    EXPECT_EQ(m_folder.Read("SMSSample/smssamplegroup.ini"), "[短语组]\r\nGroup=新/b/\r\n");
}

TEST_F(PhraseLibraryTest, ImportsAndExportsTextFiles) {
    WriteList("a/");
    m_library.LoadPhraseGroups();
    // The input starts with a UTF-8 byte order mark and mixes CRLF and LF line ends with a blank
    // line. The import drops the mark and the blank line and returns 2.
    m_folder.Write(
        "in.txt",
        "\xEF\xBB\xBF" + std::string(reinterpret_cast<const char*>(u8"早上好\r\n\r\n晚安\n")));
    EXPECT_EQ(m_library.ImportText(m_folder.File("in.txt")), 2u);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"早上好", "晚安"}));
    ASSERT_TRUE(m_library.ExportText(m_folder.File("out.txt")));
    EXPECT_EQ(m_folder.Read("out.txt"), "早上好\r\n晚安\r\n");
    EXPECT_EQ(m_library.ImportText(m_folder.File("missing.txt")), std::nullopt);
}

}  // namespace
}  // namespace mervane
