/*
 * Checks the CMP backup format and its round trip. A file is a fixed six-byte tag followed by
 * entries. Each entry is a length byte (name length plus one), the name, a NUL, a little-endian
 * 32-bit data size and then the data. Backup writes the group-list entry first, then one entry per
 * group taken from its .txt file; Restore writes the list and each group's .txt. Entry and Le32
 * build the layout by hand so expectations do not come from the encoder under test, and Snapshot
 * shows whether a refused restore changed any file.
 */
#include "addressbook/cmp_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "addressbook/address_book.h"
#include "common/file_names.h"
#include "common/files.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
using Problem = CmpBackup::Problem;

// Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
std::string Le32(std::uint32_t n) {
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
            static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
}

// An entry as the file lays it out, built by hand.
std::string Entry(const std::string& name, const std::string& data) {
    // The length byte counts the closing NUL: the name "ab" gives 3.
    return std::string(1, static_cast<char>(name.size() + 1)) + name + std::string(1, '\0') +
           Le32(static_cast<std::uint32_t>(data.size())) + data;
}

const std::string kList = "[联系组]\r\nGroup=同事/a.ini/\r\n";
const std::string kCards = "'甲\t'13800000001\r\n";

class CmpBackupTest : public ::testing::Test {
protected:
    CmpBackupTest() { fs::create_directories(Folder()); }
    fs::path Folder() const { return m_folder.Path() / "NameCard"; }
    std::string Read(const std::string& gbkName) const {
        return files::ReadFile(Folder() / files::FsPath(gbkName)).value_or("<missing>");
    }
    void Put(const std::string& gbkName, const std::string& bytes) const {
        files::AtomicReplace(Folder() / files::FsPath(gbkName), bytes);
    }
    // Every file of the folder and its content, to show that nothing changed.
    std::map<std::string, std::string> Snapshot() const {
        // Maps each regular file's full path to its bytes. An unreadable file maps to an empty
        // string.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.Path()))
            if (entry.is_regular_file())
                files[entry.path().string()] = files::ReadFile(entry.path()).value_or("");
        return files;
    }

    test::ProgramFolder m_folder;
};

TEST_F(CmpBackupTest, BackupMatchesTheHandBuiltLayout) {
    Put("NameCardgroup.ini", kList);
    Put("同事.txt", kCards);
    // a.ini has no file yet: its entry is empty.
    const auto result = CmpBackup::Backup(Folder(), {"同事", "a.ini"}, m_folder.Path() / "b.cmp");
    ASSERT_EQ(result.problem, Problem::None);
    EXPECT_EQ(result.entries, 3u);
    EXPECT_EQ(m_folder.Read("b.cmp"), "ZVNTMP" + Entry("NameCardgroup.ini", kList) +
                                          Entry("同事", kCards) + Entry("a.ini", ""));
}

TEST_F(CmpBackupTest, RestoreWritesEveryEntryAndAGroupNamedLikeAnIniFileSurvives) {
    m_folder.Write("in.cmp", "ZVNTMP" + Entry("NameCardgroup.ini", kList) + Entry("同事", kCards) +
                                 Entry("a.ini", "'乙\t'13900000002\r\n"));
    const auto result = CmpBackup::Restore(Folder(), m_folder.File("in.cmp"));
    ASSERT_EQ(result.problem, Problem::None);
    EXPECT_EQ(result.entries, 3u);
    EXPECT_EQ(Read("NameCardgroup.ini"), kList);
    EXPECT_EQ(Read("同事.txt"), kCards);
    // The group named a.ini is written to a.ini.txt and is not taken for the list file.
    EXPECT_EQ(Read("a.ini.txt"), "'乙\t'13900000002\r\n");
    // The staging folder is gone.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Folder())) ++entries;
    // Only the three restored files are left in the folder.
    EXPECT_EQ(entries, 3u);

    AddressBook book(m_folder.Path());
    book.LoadGroupTable();
    // The book adds .cmp to "again", and a fresh backup of the restored folder is byte-identical
    // to the file restored from.
    ASSERT_EQ(book.Backup(m_folder.File("again")).problem, Problem::None);
    EXPECT_EQ(m_folder.Read("again.cmp"), m_folder.Read("in.cmp"));
}

TEST_F(CmpBackupTest, CraftedOrDamagedFilesChangeNothing) {
    Put("NameCardgroup.ini", kList);
    Put("同事.txt", kCards);
    m_folder.Write("Parameter/User.bin", "users");
    const std::string good = "ZVNTMP" + Entry("NameCardgroup.ini", kList) + Entry("同事", "new");
    // Truncated covers a file cut by one byte, a length byte with too few name bytes, and an entry
    // cut inside its size field. FirstNotList covers a list that is not the first entry, and a tag
    // with no entries. BadName covers a missing final NUL, a NUL inside the name, and an empty
    // name (length byte 1).
    const std::pair<std::string, Problem> cases[] = {
        {"ZVNTMX" + good.substr(6), Problem::BadMagic},
        {"", Problem::BadMagic},
        {good + Entry("x.ini/../../Parameter/User.bin", "evil"), Problem::UnsafeName},
        {good + Entry("..", "evil"), Problem::UnsafeName},
        {good + Entry("a\\b", "evil"), Problem::UnsafeName},
        {good.substr(0, good.size() - 1), Problem::Truncated},
        {good + "\x05"
                "ab",
         Problem::Truncated},
        {good + Entry("x", "data").substr(0, 5), Problem::Truncated},
        {"ZVNTMP" + Entry("同事", "x") + Entry("NameCardgroup.ini", kList), Problem::FirstNotList},
        {"ZVNTMP", Problem::FirstNotList},
        {good +
             "\x03"
             "abc" +
             Le32(0),
         Problem::BadName},  // no NUL at the end of the name
        {good +
             std::string("\x04"
                         "a\0b",
                         4) +
             std::string(1, '\0') + Le32(0),
         Problem::BadName},
        {good + "\x01" + std::string(1, '\0') + Le32(0), Problem::BadName},
    };
    const auto before = Snapshot();
    // Decode and Restore must report the same problem for each case. Apart from bad.cmp itself,
    // every file must keep its exact content.
    for (const auto& [bytes, problem] : cases) {
        m_folder.Write("bad.cmp", bytes);
        EXPECT_EQ(CmpBackup::Decode(bytes).problem, problem) << bytes;
        EXPECT_EQ(CmpBackup::Restore(Folder(), m_folder.File("bad.cmp")).problem, problem) << bytes;
        auto after = Snapshot();
        after.erase(m_folder.File("bad.cmp").string());
        auto expected = before;
        expected.erase(m_folder.File("bad.cmp").string());
        EXPECT_EQ(after, expected) << bytes;
    }
}

TEST_F(CmpBackupTest, AnUnreadableGroupFileFailsTheBackup) {
    Put("NameCardgroup.ini", kList);
    // A directory in place of 同事.txt exists but cannot be read, so Backup reports Unreadable. The
    // existing old.cmp keeps its content.
    fs::create_directories(Folder() / files::FsPath("同事.txt"));  // exists, cannot be read
    m_folder.Write("old.cmp", "old");
    const auto result = CmpBackup::Backup(Folder(), {"同事"}, m_folder.File("old.cmp"));
    EXPECT_EQ(result.problem, Problem::Unreadable);
    EXPECT_EQ(m_folder.Read("old.cmp"), "old");
}

TEST_F(CmpBackupTest, RestoringThroughTheBookReloadsItsGroups) {
    Put("NameCardgroup.ini", "[联系组]\r\nGroup=a/b/c/d/e/\r\n");
    AddressBook book(m_folder.Path());
    book.LoadGroupTable();
    ASSERT_EQ(book.Groups().Count(), 5u);
    m_folder.Write("three.cmp", "ZVNTMP" +
                                    Entry("NameCardgroup.ini", "[联系组]\r\nGroup=x/y/z/\r\n") +
                                    Entry("x", kCards) + Entry("y", "") + Entry("z", ""));
    // Four entries are restored: the list plus three groups. The book reloads, going from five
    // groups to x, y and z, and loads x's one card as the current group.
    ASSERT_EQ(book.Restore(m_folder.File("three.cmp")).entries, 4u);
    EXPECT_EQ(book.Groups().Names(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(book.Cards().Size(), 1u);
}

}  // namespace
}  // namespace mervane
