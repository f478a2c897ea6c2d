/*
 * Exercises the file helpers: replacing a file's bytes atomically, reading, copying, existence
 * checks, one-level folder creation, recursive deletion and moving into the trash. The trash tests
 * point XDG_DATA_HOME at a folder of their own for the run and restore it afterwards, so moved
 * entries are expected under that folder. Every test works inside its own TempFolder.
 */
#include "common/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "temp_folder.h"

using namespace mervane::files;
namespace fs = std::filesystem;

namespace {

// The temporary stream is closed and flushed at the end of the statement, so the next line already
// reads the bytes written in binary mode.
void Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Counts only the folder's direct entries; the tests use it to see that no temporary file stays
// beside the target.
std::size_t Entries(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(Files, AtomicReplaceCreatesAndReplacesWithoutLeftovers) {
    TempFolder dir;
    const fs::path p = dir / "User.bin";
    ASSERT_TRUE(AtomicReplace(p, std::string("a\0b", 3)));
    EXPECT_EQ(ReadFile(p), std::string("a\0b", 3));
    ::chmod(p.c_str(), 0600);
    ASSERT_TRUE(AtomicReplace(p, "new"));
    EXPECT_EQ(ReadFile(p), "new");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(AtomicReplace(p, ""));
    EXPECT_EQ(ReadFile(p), "");
    EXPECT_EQ(Entries(dir.Path()), 1u);  // no temporary file left behind
}

TEST(Files, AtomicReplaceFailsWithoutTouchingTheOldFile) {
    TempFolder dir;
    EXPECT_FALSE(AtomicReplace(dir / "missing" / "a.ini", "x"));
    // A folder in the way of the rename.
    fs::create_directory(dir / "taken");
    Put(dir / "taken" / "inner", "keep");
    // An existing folder sits at the target, so the replace must fail, keep the folder's content,
    // and leave one entry in the parent, the folder itself.
    EXPECT_FALSE(AtomicReplace(dir / "taken", "x"));
    EXPECT_EQ(ReadFile(dir / "taken" / "inner"), "keep");
    EXPECT_EQ(Entries(dir.Path()), 1u);
}

TEST(Files, ReadCopyExistsMakeDir) {
    TempFolder dir;
    EXPECT_EQ(ReadFile(dir / "none"), std::nullopt);
    Put(dir / "a", "bytes");
    EXPECT_TRUE(CopyFile(dir / "a", dir / "b"));
    EXPECT_EQ(ReadFile(dir / "b"), "bytes");
    Put(dir / "a", "other");
    // The third argument false forbids overwriting, so the copy fails and b keeps its old bytes.
    EXPECT_FALSE(CopyFile(dir / "a", dir / "b", false));
    EXPECT_EQ(ReadFile(dir / "b"), "bytes");
    EXPECT_TRUE(CopyFile(dir / "a", dir / "b"));
    EXPECT_EQ(ReadFile(dir / "b"), "other");
    EXPECT_FALSE(CopyFile(dir / "none", dir / "c"));

    EXPECT_TRUE(FileExists(dir / "a"));
    EXPECT_FALSE(DirExists(dir / "a"));
    EXPECT_FALSE(FileExists(dir / "none"));
    EXPECT_TRUE(MakeDir(dir / "SendMMSFile"));
    EXPECT_TRUE(DirExists(dir / "SendMMSFile"));
    EXPECT_TRUE(MakeDir(dir / "SendMMSFile"));  // already there
    EXPECT_FALSE(MakeDir(dir / "x" / "y"));     // one level only
    EXPECT_FALSE(MakeDir(dir / "a"));           // a file in the way
}

TEST(Files, DeleteTree) {
    TempFolder dir;
    fs::create_directories(dir / "doc" / "sub");
    Put(dir / "doc" / "z001.txt", "t");
    Put(dir / "doc" / "sub" / "p.jpg", "j");
    EXPECT_TRUE(DeleteTree(dir / "doc"));
    EXPECT_FALSE(FileExists(dir / "doc"));
    EXPECT_TRUE(DeleteTree(dir / "doc"));  // missing is fine
    Put(dir / "single", "s");
    EXPECT_TRUE(DeleteTree(dir / "single"));
    EXPECT_FALSE(FileExists(dir / "single"));
}

class TrashTest : public ::testing::Test {
protected:
    // m_dir is built before SetUp runs, so its path is ready for the variable; TearDown restores
    // the old value, or unsets the variable if there was none.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old) m_old = old;
        // Kept apart from m_old so that a variable set to an empty string is told from one that
        // was not set at all.
        m_hadOld = old != nullptr;
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
    }
    void TearDown() override {
        if (m_hadOld)
            ::setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    TempFolder m_dir;
    std::string m_old;
    bool m_hadOld = false;
};

TEST_F(TrashTest, MovesIntoTrashWithInfoAndUniqueNames) {
    const fs::path doc = m_dir / "my doc";
    fs::create_directories(doc);
    Put(doc / "mms.ini", "x");
    ASSERT_TRUE(MoveToTrash(doc));
    EXPECT_FALSE(FileExists(doc));
    const fs::path trash = m_dir / "data" / "Trash";
    EXPECT_EQ(ReadFile(trash / "files" / "my doc" / "mms.ini"), "x");
    auto info = ReadFile(trash / "info" / "my doc.trashinfo");
    ASSERT_TRUE(info);
    const std::string expectedPath = "Path=" + EncodeTrashPath(doc.string()) + "\n";
    EXPECT_EQ(info->rfind("[Trash Info]\n", 0), 0u);
    EXPECT_NE(info->find(expectedPath), std::string::npos);
    EXPECT_NE(info->find("%20doc"), std::string::npos);
    // Only the start of the year is checked, so any deletion date in this century passes.
    EXPECT_NE(info->find("\nDeletionDate=20"), std::string::npos);

    // Same name again: a second entry beside the first.
    fs::create_directories(doc);
    ASSERT_TRUE(MoveToTrash(doc));
    // The name "my doc" is already taken in the trash, so the second move is expected to add ".2"
    // to both the entry and its info file.
    EXPECT_TRUE(FileExists(trash / "files" / "my doc.2"));
    EXPECT_TRUE(FileExists(trash / "info" / "my doc.2.trashinfo"));

    EXPECT_FALSE(MoveToTrash(m_dir / "missing"));
}

TEST(Files, EncodeTrashPath) {
    EXPECT_EQ(EncodeTrashPath("/home/u/a b/短.txt"), "/home/u/a%20b/%B6%CC.txt");
    // Letters, '-', '_', '.', '~' and '/' stay, while a space, each byte of the GBK character and
    // '%' itself become %XX in upper-case hex.
    EXPECT_EQ(EncodeTrashPath("/x/A-Z_a.z~%"), "/x/A-Z_a.z~%25");
}

}  // namespace
