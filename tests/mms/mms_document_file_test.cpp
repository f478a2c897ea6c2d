/*
 * Covers saving message documents as INI files, with copied parts in a folder per document under
 * SaveMMSFile, and writing send snapshots under SendMMSFile. A saved document is read back three
 * ways: by MMSDocumentStore::Open into an editor document, by MMSPackage as the sending channel
 * loads it, and by reading the written files directly. Sizes are tenths of a kilobyte from
 * SizeInTenthsKB throughout. Further cases cover name collisions between parts, failed copies
 * leaving the previous file in place, refused names, bounds on values read from a file, and the
 * sizes of snapshots and personalised copies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "channels/mms_package.h"
#include "common/file_names.h"
#include "common/files.h"
#include "mms/mms_document.h"
#include "mms/mms_document_folder.h"
#include "mms/mms_document_store.h"
#include "mms/mms_send_snapshot.h"
#include "shell/working_folders.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

// A program folder with its working folders and a few source files outside the save folder.
class MmsDocumentFileTest : public ::testing::Test {
protected:
    // Save and snapshot write into these folders, so they must exist first.
    void SetUp() override { ASSERT_TRUE(CreateWorkingFolders(folder.Path())); }

    // Writes a source file below the program folder; returns its GBK path.
    std::string Source(const std::string& gbkRelative, std::size_t bytes, char fill = 'x') {
        // The relative name is given in GBK and converted to a filesystem path. The fill byte
        // shows later which source a copied part came from.
        const fs::path path = folder.Path() / files::FsPath(gbkRelative);
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(files::AtomicReplace(path, std::string(bytes, fill)));
        return files::GbkName(path);
    }
    std::string Read(const std::string& gbkRelative) {
        // "<missing>" makes a comparison fail with a readable value rather than reading an empty
        // optional.
        return files::ReadFile(folder.Path() / files::FsPath(gbkRelative)).value_or("<missing>");
    }
    static MMSDocument NewDocument() {
        MMSDocument document;
        document.Reset("晚报", 5);
        return document;
    }
    static void SetPicture(MMSFrame& frame, const std::string& path, std::int64_t size) {
        frame.ImageFileFullName = path;
        frame.ImageFileSize = size;
        frame.ImageFileWidth = 176;
        frame.ImageFileHeight = 220;
    }
    static void SetText(MMSFrame& frame, const std::string& text) {
        frame.Text = text;
        // The size is kept in step with the text, and clearing the placeholder flag makes the text
        // count as content.
        frame.TxtFileSize = SizeInTenthsKB(text.size());
        frame.TextIsPlaceholder = 0;
    }

    test::ProgramFolder folder;
    MMSDocumentStore store{folder.Path()};
};

// Whole kilobytes are exact, so 1024 bytes give 10. Any other size gives its truncated tenths plus
// one: 1025 gives 11, and 1536, exactly 15 tenths but not whole kilobytes, gives 16. 5e9 bytes
// give 48828125 truncated tenths plus one.
TEST(SizeInTenthsKBTest, RoundsUpToTheNextTenthUnlessWholeKilobytes) {
    const std::pair<std::uint64_t, std::int64_t> cases[] = {
        {0, 0},
        {1, 1},
        {1024, 10},
        {1025, 11},
        {20480, 200},
        {1536, 16},
        {5'000'000'000ULL, 48828126},  // past 32 bits: no wrap into a small size
    };
    for (const auto& [bytes, tenths] : cases) EXPECT_EQ(SizeInTenthsKB(bytes), tenths) << bytes;
    // Tenths are printed with one decimal place and a K suffix.
    EXPECT_EQ(FormatTenthsKB(234), "23.4K");
}

// The file numbers frames 1 to n and skips empty slots. Short names count per kind (text z001 and
// z002, picture z001, audio z001). PlayTime is stored in milliseconds, 7 becoming 7000. The
// 1025-byte text gives 11 tenths and the short text 1.
TEST_F(MmsDocumentFileTest, SavedDocumentHasTheKeysOfTheFormatAndReopensInEditorAndAdapters) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("pictures/晚报.jpg", 2048), 20);
    SetText(document.frames[0], "你好");
    document.frames[0].PlayTime = 7;
    // Slot 2 stays empty: the file numbers frames without a gap.
    document.frames[2].AudioFileFullName = Source("sounds/a.mid", 1500);
    document.frames[2].AudioFileSize = 15;
    document.frames[2].AudioLen = 3;
    SetText(document.frames[2], std::string(1025, 'a'));

    const auto written = store.Save(document, "3.15晚报");
    ASSERT_TRUE(written.ok());
    // frameCount counts only the frames that hold something: slots 0 and 2.
    EXPECT_EQ(document.frameCount, 2);
    EXPECT_EQ(Read("SaveMMSFile/3.15晚报/3.15晚报.ini"),
              "[标题]\r\nSubject=晚报\r\n"
              "[发送时间]\r\nDeliveryTime=0\r\n"
              "[号码数目]\r\nPhoneCount=0\r\n"
              "[帧文件]\r\n"
              "ImageFileFullName1=晚报.jpg\r\nImageFileShortName1=z001.jpg\r\n"
              "ImageFileSize1=20\r\nImageFileWidth1=176\r\nImageFileHeight1=220\r\n"
              "TxtFileFullName1=z001.txt\r\nTxtFileShortName1=z001.txt\r\nTxtFileSize1=1\r\n"
              "PlayTime1=7000\r\n"
              "AudioFileFullName2=a.mid\r\nAudioFileShortName2=z001.mid\r\n"
              "AudioFileSize2=15\r\nAudioLen2=3\r\n"
              "TxtFileFullName2=z002.txt\r\nTxtFileShortName2=z002.txt\r\nTxtFileSize2=11\r\n"
              "PlayTime2=5000\r\n"
              "[帧数目]\r\nFrameCount=2\r\n"
              "[彩信文件]\r\nOutMMSFile=3.15晚报.mms\r\n");
    EXPECT_EQ(Read("SaveMMSFile/3.15晚报/z001.txt"), "你好");
    EXPECT_EQ(Read("SaveMMSFile/3.15晚报/晚报.jpg"), std::string(2048, 'x'));
    EXPECT_EQ(store.Folder().List(), std::vector<std::string>{"3.15晚报"});

    // Reopening packs the file's two frames into slots 0 and 1. textMark and soundMark set bit k
    // for slot k, and the total is 20 + 1 + 15 + 11.
    MMSDocument opened = NewDocument();
    const auto result = store.Open("3.15晚报", opened, 5);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->dropped.empty());
    EXPECT_EQ(opened.name, "3.15晚报");
    EXPECT_EQ(opened.subject, "晚报");
    EXPECT_EQ(opened.frameCount, 2);
    EXPECT_EQ(files::FsPath(opened.frames[0].ImageFileFullName).filename(), fs::path(u8"晚报.jpg"));
    EXPECT_EQ(opened.frames[0].PlayTime, 7);
    EXPECT_EQ(opened.frames[0].Text, "你好");
    EXPECT_EQ(opened.frames[1].AudioLen, 3);
    EXPECT_EQ(opened.frames[1].Text, std::string(1025, 'a'));
    EXPECT_EQ(opened.totalSize, 20 + 1 + 15 + 11);
    EXPECT_EQ(opened.textMark, 0b11);
    EXPECT_EQ(opened.soundMark, 0b10);

    // The sending loader reads the same INI and resolves every part to a readable file, giving
    // play time in milliseconds.
    MMSPackage package;
    package.PrepareFolders(folder.Path());
    ASSERT_TRUE(package.LoadMMSDocument(files::GbkName(written.documentFile)));
    ASSERT_EQ(package.FrameCount(), 2);
    EXPECT_EQ(package.Subject(), "晚报");
    EXPECT_EQ(package.Frame(0).playTime, 7000);
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(0).imagePath)), std::string(2048, 'x'));
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(1).textPath)), std::string(1025, 'a'));
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(1).soundPath)), std::string(1500, 'x'));
    EXPECT_TRUE(package.WriteSmil());
    EXPECT_TRUE(package.WriteZip());
}

// With no frames, the frame section, FrameCount and OutMMSFile are all left out.
TEST_F(MmsDocumentFileTest, EmptyDocumentWritesNoFramesAndReopensEmpty) {
    MMSDocument document = NewDocument();
    ASSERT_TRUE(store.Save(document, "空").ok());
    EXPECT_EQ(Read("SaveMMSFile/空/空.ini"),
              "[标题]\r\nSubject=晚报\r\n[发送时间]\r\nDeliveryTime=0\r\n"
              "[号码数目]\r\nPhoneCount=0\r\n");
    MMSDocument opened;
    ASSERT_TRUE(store.Open("空", opened, 5));
    EXPECT_EQ(opened.subject, "晚报");
    EXPECT_EQ(opened.frameCount, 0);
    EXPECT_EQ(opened.totalSize, 0);
}

// Every save takes a new short-name number, z002 the second time, and writes it back into the
// document.
TEST_F(MmsDocumentFileTest, SecondSaveWritesNewShortNames) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("p/a.jpg", 10), 1);
    ASSERT_TRUE(store.Save(document, "doc").ok());
    ASSERT_TRUE(store.Save(document, "doc").ok());
    EXPECT_NE(Read("SaveMMSFile/doc/doc.ini").find("ImageFileShortName1=z002.jpg"),
              std::string::npos);
    EXPECT_EQ(document.frames[0].ImageFileShortName, "z002.jpg");
}

// Parts of different frames with one bare name, a part lying in the document folder under a
// name another part brings, and an attachment named like a text file: every frame must get
// its own file back.
TEST_F(MmsDocumentFileTest, PartsNeverOverwriteOneAnother) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("one/a.jpg", 10, '1'), 1);
    SetPicture(document.frames[1], Source("two/a.jpg", 20, '2'), 1);
    document.frames[2].AudioFileFullName = Source("three/z001.txt", 30, '3');
    SetText(document.frames[0], "text of frame 1");
    // Slot 3's picture already lies in the document folder as b.jpg, the same name slot 4's
    // picture brings. Slot 2's sound is named like slot 0's text short name, z001.txt.
    SetPicture(document.frames[3], Source("SaveMMSFile/doc/b.jpg", 40, '4'), 1);
    SetPicture(document.frames[4], Source("five/b.jpg", 50, '5'), 1);
    SetPicture(document.frames[5], Source("six/2.jpg", 60, '6'), 1);
    ASSERT_TRUE(store.Save(document, "doc").ok());

    MMSDocument opened;
    ASSERT_TRUE(store.Open("doc", opened, 5));
    const std::pair<int, std::string> expected[] = {{0, std::string(10, '1')},
                                                    {1, std::string(20, '2')},
                                                    {3, std::string(40, '4')},
                                                    {4, std::string(50, '5')},
                                                    {5, std::string(60, '6')}};
    // Each slot must read back its own fill byte, which proves no copy replaced another.
    for (const auto& [slot, bytes] : expected)
        EXPECT_EQ(files::ReadFile(files::FsPath(opened.frames[slot].ImageFileFullName)), bytes)
            << slot;
    EXPECT_EQ(files::ReadFile(files::FsPath(opened.frames[2].AudioFileFullName)),
              std::string(30, '3'));
    EXPECT_EQ(opened.frames[0].Text, "text of frame 1");

    MMSPackage package;
    package.PrepareFolders(folder.Path());
    ASSERT_TRUE(package.LoadMMSDocument(files::GbkName(folder.Path() / "SaveMMSFile/doc/doc.ini")));
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(5).imagePath)), std::string(60, '6'));
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(1).imagePath)), std::string(20, '2'));
}

TEST_F(MmsDocumentFileTest, FailedCopyFailsTheSaveAndKeepsThePreviousFile) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("p/a.jpg", 10), 1);
    ASSERT_TRUE(store.Save(document, "doc").ok());
    const std::string before = Read("SaveMMSFile/doc/doc.ini");

    // The missing sound fails the save with its bare name. The INI stays as it was, and frameCount
    // keeps 1 from the last good save.
    document.frames[1].AudioFileFullName = files::GbkName(folder.Path() / "gone.mid");
    document.subject = "changed";
    const auto result = store.Save(document, "doc");
    EXPECT_EQ(result.kind, MMSDocumentWriter::Result::Kind::PartFailed);
    EXPECT_EQ(result.failedName, "gone.mid");
    EXPECT_EQ(Read("SaveMMSFile/doc/doc.ini"), before);
    EXPECT_EQ(document.frameCount, 1);

    // A text file that cannot be written fails the save the same way.
    document.frames[1].AudioFileFullName.clear();
    SetText(document.frames[0], "text");
    // A directory at the text's path makes writing z001.txt fail.
    fs::create_directories(folder.Path() / "SaveMMSFile/doc/z001.txt");
    EXPECT_EQ(store.Save(document, "doc").kind, MMSDocumentWriter::Result::Kind::TextFailed);
    EXPECT_EQ(Read("SaveMMSFile/doc/doc.ini"), before);
}

// These names are refused before any folder is made, so nothing appears outside SaveMMSFile.
TEST_F(MmsDocumentFileTest, UnsafeNamesAreNotWritten) {
    MMSDocument document = NewDocument();
    for (const char* name : {"../x", "a/b", ".hidden", "..", "", "a\x01"})
        EXPECT_EQ(store.Save(document, name).kind, MMSDocumentWriter::Result::Kind::FolderFailed)
            << name;
    EXPECT_FALSE(fs::exists(folder.Path() / "x"));
}

// Values a file carries are bounded; parts outside the program folder are dropped, not read.
TEST_F(MmsDocumentFileTest, ReaderBoundsValuesAndDropsPartsOutsideTheProgramFolder) {
    // Both sources lie inside the document folder, so they may be read. The 30000-byte text is
    // over the cap.
    Source("SaveMMSFile/odd/p.jpg", 3000);
    Source("SaveMMSFile/odd/t.txt", 30000, 'a');
    folder.Write(
        "SaveMMSFile/odd/odd.ini",
        "[标题]\r\nSubject=" + std::string(70, 's') +
            "\r\n[帧数目]\r\nFrameCount=99\r\n[帧文件]\r\n"
            "PlayTime1=2500\r\nImageFileFullName1=p.jpg\r\nImageFileSize1=1\r\n"
            "ImageFileWidth1=0\r\nImageFileHeight1=-4\r\n"
            "PlayTime2=0\r\nImageFileFullName2=/etc/passwd\r\n"
            "PlayTime3=99999999\r\nTxtFileFullName3=..\\..\\..\\etc\\hostname\r\n"
            "PlayTime4=-5000\r\nTxtFileFullName4=t.txt\r\nAudioFileFullName4=nope.mid\r\n");
    MMSDocument opened;
    const auto result = store.Open("odd", opened, 5);
    ASSERT_TRUE(result);
    // The 70-character subject is cut to 60, and FrameCount 99 is limited to 12.
    EXPECT_EQ(opened.subject, std::string(60, 's'));
    EXPECT_EQ(opened.frameCount, 12);
    // Milliseconds become seconds: 2500 gives 2, 0 and -5000 are raised to 1, and 99999999 is
    // limited to 600.
    const int playTimes[] = {2, 1, 600, 1};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(opened.frames[k].PlayTime, playTimes[k]) << k;
    // 3000 bytes give 29 truncated tenths plus one, 30, which replaces the file's 1.
    EXPECT_EQ(opened.frames[0].ImageFileSize, 30);  // recomputed from the file
    EXPECT_GE(opened.frames[0].ImageFileWidth, 1);
    EXPECT_GE(opened.frames[0].ImageFileHeight, 1);
    // The absolute path and the path climbing out of the folder are dropped without being read.
    EXPECT_FALSE(opened.frames[1].HasPicture());
    EXPECT_FALSE(opened.frames[2].HasText());
    // The text is cut to kMaxTextBytes, and its size is recomputed as 200 tenths.
    EXPECT_EQ(opened.frames[3].Text.size(), MMSDocument::kMaxTextBytes);
    EXPECT_EQ(opened.frames[3].TxtFileSize, 200);
    // Dropped parts use the file's frame numbers, which start at 1: the picture of 2, the text of
    // 3 and the missing sound of 4, kept with its name.
    ASSERT_EQ(result->dropped.size(), 3u);
    EXPECT_EQ(result->dropped[0].frame, 2);
    EXPECT_EQ(result->dropped[0].kind, DroppedPart::Kind::Picture);
    EXPECT_EQ(result->dropped[1].frame, 3);
    EXPECT_EQ(result->dropped[1].kind, DroppedPart::Kind::Text);
    EXPECT_EQ(result->dropped[2].value, "nope.mid");
}

// A picture under another frame's temporary name is renamed for its own frame, here
// TempImage1.jpg, and the INI is rewritten to match.
TEST_F(MmsDocumentFileTest, PictureOfALaterFrameMovesToItsFramesTemporaryName) {
    Source("SaveMMSFile/t/TempImage3.jpg", 100, 'p');
    folder.Write("SaveMMSFile/t/t.ini",
                 "[帧数目]\r\nFrameCount=1\r\n[帧文件]\r\nImageFileFullName1=TempImage3.jpg\r\n"
                 "ImageFileWidth1=10\r\nImageFileHeight1=10\r\nPlayTime1=5000\r\n");
    MMSDocument opened;
    ASSERT_TRUE(store.Open("t", opened, 5));
    EXPECT_EQ(Read("SaveMMSFile/t/TempImage1.jpg"), std::string(100, 'p'));
    EXPECT_EQ(files::FsPath(opened.frames[0].ImageFileFullName).filename(), "TempImage1.jpg");
    EXPECT_NE(Read("SaveMMSFile/t/t.ini").find("ImageFileFullName1=TempImage1.jpg"),
              std::string::npos);
}

// Snapshots are numbered by folder, SendMMSFile-1 and then -2. The phone count and numbers come
// before the frame section.
TEST_F(MmsDocumentFileTest, SnapshotCarriesTheNumbersGivenAndEditorSavesNone) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("p/晚报.jpg", 10), 1);
    MMSSendSnapshot snapshots(folder.Path());
    const auto first = snapshots.Write(document, {"13800138000", "13900139000"});
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.number, 1);
    const std::string ini = Read("SendMMSFile/SendMMSFile-1/SendMMSFile-1.ini");
    EXPECT_NE(ini.find("[号码数目]\r\nPhoneCount=2\r\n[电话号码]\r\nPhoneNumber1=13800138000\r\n"
                       "PhoneNumber2=13900139000\r\n[帧文件]\r\n"),
              std::string::npos);
    EXPECT_EQ(snapshots.Write(document, {"13800138000"}).number, 2);

    MMSPackage package;
    package.PrepareFolders(folder.Path());
    ASSERT_TRUE(package.LoadMMSDocument(first.gbkPath));
    EXPECT_EQ(files::ReadFile(files::FsPath(package.Frame(0).imagePath)), std::string(10, 'x'));

    // A save in the editor still writes PhoneCount=0 and no numbers, so snapshots do not leak into
    // it.
    ASSERT_TRUE(store.Save(document, "after").ok());
    EXPECT_NE(Read("SaveMMSFile/after/after.ini").find("PhoneCount=0\r\n"), std::string::npos);
    EXPECT_EQ(Read("SaveMMSFile/after/after.ini").find("PhoneNumber"), std::string::npos);

    EXPECT_TRUE(MMSSendSnapshot::Remove(first));
    EXPECT_FALSE(fs::exists(folder.Path() / "SendMMSFile/SendMMSFile-1"));
}

// A missing part fails the snapshot without leaving a partial folder.
TEST_F(MmsDocumentFileTest, SnapshotFailsAndLeavesNothingWhenAPartIsMissing) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], files::GbkName(folder.Path() / "gone.jpg"), 1);
    const auto snapshot = MMSSendSnapshot(folder.Path()).Write(document, {"13800138000"});
    EXPECT_FALSE(snapshot.ok);
    EXPECT_FALSE(fs::exists(folder.Path() / "SendMMSFile/SendMMSFile-1"));
}

// The picture counts 450 tenths and the copy's 100-byte text adds 1, making 451, while the
// original stays unchanged. Limits are in kilobytes, so 45 means 450 tenths: the original sits
// exactly at the limit and passes, while the copy fails.
TEST_F(MmsDocumentFileTest, PersonalisedCopyTakesItsTextAndSizeChecksFollow) {
    MMSDocument document = NewDocument();
    SetPicture(document.frames[0], Source("p/a.jpg", 10), 450);
    document.RecomputeTotals();
    const MMSDocument copy = MMSSendSnapshot::WithFrameText(document, 1, std::string(100, 'n'));
    EXPECT_EQ(copy.frames[1].Text, std::string(100, 'n'));
    EXPECT_EQ(copy.totalSize, 451);
    EXPECT_EQ(document.frames[1].Text, "");
    EXPECT_EQ(MMSSendSnapshot::TotalSize(copy), 451);
    EXPECT_TRUE(MMSSendSnapshot::WithinLimit(document, 45));
    EXPECT_FALSE(MMSSendSnapshot::WithinLimit(copy, 45));
    EXPECT_TRUE(MMSSendSnapshot::WithinLimit(copy, 500));  // the limit is clamped to 100 KB
}

// Only non-hidden folders that hold their INI are listed. FirstFreeName skips -1 and -2 and
// proposes -3, with 10000 as the bound on the search.
TEST_F(MmsDocumentFileTest, FolderListsOnlyDocumentsAndProposesTheFirstFreeName) {
    MMSDocument document = NewDocument();
    ASSERT_TRUE(store.Save(document, "未命名-1").ok());
    ASSERT_TRUE(store.Save(document, "未命名-2").ok());
    fs::create_directories(folder.Path() / "SaveMMSFile/no-ini");
    fs::create_directories(folder.Path() / "SaveMMSFile/.hidden");
    auto names = store.Folder().List();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"未命名-1", "未命名-2"}));
    EXPECT_EQ(store.Folder().FirstFreeName("未命名-", 10000), "未命名-3");
}

}  // namespace
}  // namespace mervane
