/*
 * Exercises the mms command family on one document that SetUp saves through MMSDocumentStore as
 * 3.15晚报, with a picture frame and a text frame. list and show read it back, snapshot copies it
 * with recipient numbers into SendMMSFile where MMSPackage must load it, and delete moves its
 * folder to the trash. SetUp points XDG_DATA_HOME inside the home folder, so the trash the delete
 * test inspects lives in the throwaway folder, and TearDown unsets it again.
 */
#include "cli/mms_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "channels/mms_package.h"
#include "cli/command_family.h"
#include "common/file_names.h"
#include "common/files.h"
#include "mms/mms_document_store.h"
#include "shell/working_folders.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

// The test sources are compiled to GBK; the command line speaks UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MmsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = fs::temp_directory_path() / ("mervane_mms_cli_" + std::to_string(getpid()));
        fs::remove_all(m_home);
        fs::create_directories(m_home);
        ASSERT_TRUE(CreateWorkingFolders(m_home));
        ::setenv("XDG_DATA_HOME", (m_home / "trash-home").c_str(), 1);

        const fs::path picture = m_home / "pictures" / u8"晚报.jpg";
        fs::create_directories(picture.parent_path());
        // 2048 bytes of 'p', so the snapshot test can recognise the picture's content after
        // MMSPackage loads it.
        ASSERT_TRUE(files::AtomicReplace(picture, std::string(2048, 'p')));
        MMSDocument document;
        document.Reset("晚报", 5);
        MMSFrame& first = document.frames[0];
        first.ImageFileFullName = files::GbkName(picture);
        // show expects 2.0K for this picture, 0.1K for the text below and 2.1K in total, which
        // equal 20, 1 and their sum 21 read as tenths of a kilobyte.
        first.ImageFileSize = 20;
        first.ImageFileWidth = 176;
        first.ImageFileHeight = 220;
        document.frames[1].Text = "你好";
        document.frames[1].TxtFileSize = 1;
        document.frames[1].PlayTime = 8;
        // Saved under this name, which is the folder SaveMMSFile/3.15晚报 that later tests edit and
        // delete.
        ASSERT_TRUE(MMSDocumentStore(m_home).Save(document, "3.15晚报").ok());
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(m_home);
    }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), "mms");
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    fs::path m_home;
    std::ostringstream m_out, m_err;
};

TEST_F(MmsCommandsTest, ListsAndShowsAStoredDocument) {
    EXPECT_EQ(Run({"list"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"document: 3.15晚报\ncount: 1\n"));

    EXPECT_EQ(Run({"show", "--document", Utf8(u8"3.15晚报")}), kExitDone);
    // A part a frame lacks keeps its key, with nothing after '='.
    EXPECT_EQ(m_out.str(), Utf8(u8"name: 3.15晚报\n"
                                u8"subject: 晚报\n"
                                u8"frames: 2\n"
                                u8"total-size: 2.1K\n"
                                u8"frame: 1\tplay=5\tpicture=晚报.jpg 176x220 2.0K\tsound=\ttext=\n"
                                u8"frame: 2\tplay=8\tpicture=\tsound=\ttext=0.1K\n"));
}

TEST_F(MmsCommandsTest, ShowReportsPartsThatCouldNotBeRead) {
    // Deletes frame 2's saved text; show still succeeds but blanks that text and adds a dropped
    // line naming the frame, the part and the file.
    fs::remove(m_home / "SaveMMSFile" / u8"3.15晚报" / "z002.txt");
    EXPECT_EQ(Run({"show", "--document", Utf8(u8"3.15晚报")}), kExitDone);
    EXPECT_NE(
        m_out.str().find("frame: 2\tplay=8\tpicture=\tsound=\ttext=\ndropped: 2\ttext\tz002.txt\n"),
        std::string::npos)
        << m_out.str();

    EXPECT_EQ(Run({"show", "--document", "none"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no document named \"none\"\n");
    // A name that leaves SaveMMSFile is refused, just as an unknown one is.
    EXPECT_EQ(Run({"show", "--document", "../x"}), kExitRefused);
}

TEST_F(MmsCommandsTest, SnapshotCarriesTheValidNumbersAndOpensInTheAdapters) {
    // Four entries: the repeated number and abc are skipped, and the space before the second
    // number is ignored, leaving 2 numbers.
    EXPECT_EQ(Run({"snapshot", "--document", Utf8(u8"3.15晚报"), "--to",
                   "13800138000, 13900139000,abc,13800138000"}),
              kExitDone);
    // The first snapshot lands in SendMMSFile-1, in an .ini of the same name.
    const fs::path ini = m_home / "SendMMSFile/SendMMSFile-1/SendMMSFile-1.ini";
    EXPECT_EQ(m_out.str(), "snapshot: " + ini.string() + "\nnumbers: 2\nskipped: 2\n");
    // The numbers are written as an INI section with CR LF line ends and keys counted from 1.
    EXPECT_NE(
        files::ReadFile(ini)->find("PhoneCount=2\r\n[电话号码]\r\nPhoneNumber1=13800138000\r\n"
                                   "PhoneNumber2=13900139000\r\n"),
        std::string::npos);
    MMSPackage package;
    package.PrepareFolders(m_home);
    // MMSPackage is given the GBK name of the snapshot and must find both frames and the picture's
    // 2048 bytes.
    ASSERT_TRUE(package.LoadMMSDocument(files::GbkName(ini)));
    EXPECT_EQ(package.FrameCount(), 2);
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(0).imagePath)), std::string(2048, 'p'));

    // With no valid number at all the snapshot is refused.
    EXPECT_EQ(Run({"snapshot", "--document", Utf8(u8"3.15晚报"), "--to", "x,y"}), kExitRefused);
}

TEST_F(MmsCommandsTest, DeleteMovesTheDocumentToTheTrash) {
    EXPECT_EQ(Run({"delete", "--document", Utf8(u8"3.15晚报")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"deleted: 3.15晚报\n"));
    EXPECT_FALSE(fs::exists(m_home / "SaveMMSFile" / u8"3.15晚报"));
    // Moved rather than erased: the folder reappears under Trash/files inside the XDG_DATA_HOME
    // set in SetUp.
    EXPECT_TRUE(fs::exists(m_home / "trash-home/Trash/files" / u8"3.15晚报"));
    // Once the document is gone, a second delete is refused and list reports no documents.
    EXPECT_EQ(Run({"delete", "--document", Utf8(u8"3.15晚报")}), kExitRefused);
    EXPECT_EQ(Run({"list"}), kExitDone);
    EXPECT_EQ(m_out.str(), "count: 0\n");
}

}  // namespace
}  // namespace mervane::cli
