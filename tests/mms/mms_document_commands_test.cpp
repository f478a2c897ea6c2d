/*
 * Drives the message document commands (new, open, save, save as and close) through a real dialog
 * and a scripted UI. It checks the document's fields, the movie variables and the questions asked.
 * MMSDocumentCommands changes the fixture's MMSDocument, while a separate MMSDocumentStore on the
 * same program folder prepares stored documents and checks what was written. The file chooser
 * SelectMMSFile is also tested on its own for name checks and deletion to the trash.
 */
#include "mms/mms_document_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/files.h"
#include "common/ui.h"
#include "mms/mms_document.h"
#include "mms/mms_document_store.h"
#include "mms/select_mms_file.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
using test::ScriptedUi;

// This question is asked before a modified document is replaced or closed.
constexpr const char* kChanged = "手机报文件内容已改变，是否保存当前数据?";

// The chooser answered by pressing OK with a name, as the dialog does.
std::function<bool(SelectFileForm&)> Choose(std::string name) {
    // Returning accept's result mirrors the dialog: a refused name leaves the chooser open instead
    // of closing it.
    return [name](SelectFileForm& form) {
        form.name = name;
        return form.accept(name);
    };
}

class MmsDocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Deleted documents go to a trash inside the test's folder.
        ::setenv("XDG_DATA_HOME", (folder.Path() / "trash-home").c_str(), 1);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.OnMovieCommand("IDF_SENDMMS", "");  // the status line shows the page being shown
        // Resetting the document and the movie makes every test start untitled and unmodified.
        commands.NewMMSDocument();
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    std::string Picture(const std::string& gbkName, std::size_t bytes) {
        const fs::path path = folder.Path() / "pictures" / files::FsPath(gbkName);
        fs::create_directories(path.parent_path());
        // Only the size and path of the file matter, so it is filled with repeated bytes.
        EXPECT_TRUE(files::AtomicReplace(path, std::string(bytes, 'p')));
        return files::GbkName(path);
    }
    // Any edit followed by MarkChanged makes the save and close questions apply.
    void Change() {
        document.subject = "changed";
        document.MarkChanged();
    }
    bool Stored(const std::string& name) { return store.Folder().Exists(name); }

    test::ProgramFolder folder;
    ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    MMSDocument document;
    MMSDocumentCommands commands{dlg, document};
    MMSDocumentStore store{folder.Path()};
};

// frames[11] shows there are at least twelve frame slots. New frames carry the placeholder flag
// set to 1.
TEST_F(MmsDocumentCommandsTest, NewDocumentTakesTheDefaultsAndResetsTheMovie) {
    EXPECT_EQ(document.name, "未命名");
    EXPECT_EQ(document.subject, "企业手机报");
    EXPECT_EQ(document.frames[11].PlayTime, 5);
    EXPECT_EQ(document.frames[0].TextIsPlaceholder, 1);
    EXPECT_EQ(dlg.Movie().Variable("MMSFileName"), "未命名");
    EXPECT_EQ(dlg.Movie().Variable("BrowseMode"), "false");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "选择");
}

// Names -1 and -2 are taken, so the chooser proposes -3. Choosing another name renames the
// document, stores it, clears modified and updates the movie.
TEST_F(MmsDocumentCommandsTest, SavingAnUntitledDocumentProposesTheFirstFreeNameAndNamesIt) {
    MMSDocument other;
    other.Reset("x", 5);
    ASSERT_TRUE(store.Save(other, "未命名-1").ok());
    ASSERT_TRUE(store.Save(other, "未命名-2").ok());
    Change();
    ui.selectFileScript.push_back(Choose("3.15晚报"));
    commands.OnSaveFile();
    ASSERT_EQ(ui.selectFileShown.size(), 1u);
    EXPECT_TRUE(ui.selectFileShown[0].saveMode);
    EXPECT_EQ(ui.selectFileShown[0].name, "未命名-3");
    EXPECT_EQ(document.name, "3.15晚报");
    EXPECT_FALSE(document.modified);
    EXPECT_TRUE(Stored("3.15晚报"));
    EXPECT_EQ(dlg.Movie().Variable("MMSFileName"), "3.15晚报");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "保存文件成功");

    // Unchanged and stored: nothing is asked or written.
    commands.OnSaveFile();
    EXPECT_EQ(ui.selectFileShown.size(), 1u);
}

TEST_F(MmsDocumentCommandsTest, FailedSaveSaysSoAndKeepsTheDocumentModified) {
    document.name = "doc";
    document.frames[0].ImageFileFullName = files::GbkName(folder.Path() / "gone.jpg");
    Change();
    commands.OnSaveFile();
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "保存文件失败");
    EXPECT_TRUE(document.modified);
    EXPECT_FALSE(Stored("doc"));
}

// Accepting "old" asks the replace question. kIdNo makes accept return false, so the chooser stays
// open until "new" is accepted.
TEST_F(MmsDocumentCommandsTest, SaveOverAStoredDocumentNeedsYes) {
    MMSDocument other;
    other.Reset("x", 5);
    ASSERT_TRUE(store.Save(other, "old").ok());
    Change();
    ui.selectFileScript.push_back([](SelectFileForm& form) {
        // No to the question keeps the chooser open; then another name.
        EXPECT_FALSE(form.accept("old"));
        form.name = "new";
        return form.accept("new");
    });
    ui.messageAnswers.push_back(kIdNo);
    EXPECT_TRUE(commands.SaveMMSDocument(MMSDocumentCommands::kSaveAs));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"old 已经存在，要替换它吗？"});
    EXPECT_EQ(document.name, "new");
}

// Names longer than 32 characters are refused and exactly 32 pass. Empty names, a leading dot,
// either path separator, ".." and control characters are refused as well.
TEST_F(MmsDocumentCommandsTest, ChooserRefusesLongAndUnsafeNames) {
    SelectMMSFile chooser(ui, store.Folder(), SelectMMSFile::Mode::Save);
    EXPECT_FALSE(chooser.Accept(std::string(33, 'a')));
    EXPECT_TRUE(chooser.Accept(std::string(32, 'a')));
    EXPECT_FALSE(chooser.Accept(""));
    for (const char* name : {"..", "a/b", "a\\b", ".x", "a\tb"})
        EXPECT_FALSE(chooser.Accept(name)) << name;
    EXPECT_EQ(ui.messages.front(), "文件名不能超过32个字符");
    EXPECT_EQ(ui.messages.size(), 6u);
}

// Answers to the close question and what each leaves: Yes saves (a failed save keeps the
// window and the document), No discards, Cancel keeps the window.
TEST_F(MmsDocumentCommandsTest, CloseQuestionKeepsTheDocumentUnlessSavedOrDiscarded) {
    // Each case after the change asks the kChanged question once, which gives five in all.
    EXPECT_TRUE(commands.QueryClose());  // unchanged: no question
    EXPECT_TRUE(ui.messages.empty());

    Change();
    ui.messageAnswers = {kIdCancel};
    EXPECT_FALSE(commands.QueryClose());

    ui.messageAnswers = {kIdYes};  // the chooser is cancelled
    EXPECT_FALSE(commands.QueryClose());
    EXPECT_TRUE(document.modified);

    document.name = "doc";
    document.frames[0].ImageFileFullName = files::GbkName(folder.Path() / "gone.jpg");
    ui.messageAnswers = {kIdYes};  // the save fails
    EXPECT_FALSE(commands.QueryClose());
    EXPECT_TRUE(document.modified);

    // With the missing picture gone, the named document saves and the close goes ahead.
    document.frames[0].ImageFileFullName.clear();
    ui.messageAnswers = {kIdYes};
    EXPECT_TRUE(commands.QueryClose());
    EXPECT_TRUE(Stored("doc"));

    Change();
    ui.messageAnswers = {kIdNo};
    EXPECT_TRUE(commands.QueryClose());
    EXPECT_EQ(ui.messages, std::vector<std::string>(5, kChanged));
}

// Yes to the question tries to save first. The failure keeps the changed document and reports it,
// whereas No discards the document and creates a new one.
TEST_F(MmsDocumentCommandsTest, NewAfterAFailedSaveKeepsTheDocument) {
    document.name = "doc";
    document.frames[0].ImageFileFullName = files::GbkName(folder.Path() / "gone.jpg");
    Change();
    ui.messageAnswers = {kIdYes};
    commands.OnNewFile();
    EXPECT_EQ(document.subject, "changed");
    EXPECT_TRUE(document.modified);
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "保存文件失败");

    ui.messageAnswers = {kIdNo};
    commands.OnNewFile();
    EXPECT_EQ(document.subject, "企业手机报");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "新建文件");
}

TEST_F(MmsDocumentCommandsTest, OpenLoadsTheChosenDocumentAndSetsTheMovie) {
    MMSDocument stored;
    stored.Reset("报", 5);
    stored.frames[0].ImageFileFullName = Picture("晚报.jpg", 2048);
    stored.frames[0].ImageFileWidth = stored.frames[0].ImageFileHeight = 10;
    stored.frames[1].AudioFileFullName = Picture("a.amr", 10);
    ASSERT_TRUE(store.Save(stored, "3.15晚报").ok());
    fs::remove(folder.Path() / "pictures" / u8"晚报.jpg");  // the stored copy stays

    ui.selectFileScript.push_back(Choose("3.15晚报"));
    commands.OnOpenFile();
    EXPECT_FALSE(ui.selectFileShown[0].saveMode);
    EXPECT_EQ(ui.selectFileShown[0].names, std::vector<std::string>{"3.15晚报"});
    EXPECT_EQ(document.name, "3.15晚报");
    EXPECT_EQ(document.subject, "报");
    EXPECT_FALSE(document.modified);
    // Sizes are in tenths of a kilobyte: the 2048-byte picture counts 20 and the 10-byte sound
    // counts 1.
    EXPECT_EQ(document.totalSize, 20 + 1);
    // The movie points at the copy inside the document's folder, because the source was removed.
    EXPECT_EQ(files::FsPath(dlg.Movie().Variable("PictureFile1")),
              folder.Path() / "SaveMMSFile" / u8"3.15晚报" / u8"晚报.jpg");
    // SoundMark is a bit mask: sound in the second frame sets bit 1, giving the value 2.
    EXPECT_EQ(dlg.Movie().Variable("SoundMark"), "2");
    EXPECT_EQ(dlg.Movie().Variable("SetFrameNo"), "true");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "打开文件成功");

    Change();
    // No to the kChanged question allows the document to be discarded. The chooser, with no script
    // queued, is then cancelled.
    ui.messageAnswers = {kIdNo};
    commands.OnOpenFile();  // chooser cancelled: nothing changes
    EXPECT_EQ(document.subject, "changed");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "打开文件取消");
}

// DeleteOne puts the document's folder under the XDG trash's files directory. Each DeleteAll call
// asks once and deletes only on Yes.
TEST_F(MmsDocumentCommandsTest, ChooserDeletesToTheTrash) {
    MMSDocument stored;
    stored.Reset("x", 5);
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(store.Save(stored, name).ok());
    SelectMMSFile chooser(ui, store.Folder(), SelectMMSFile::Mode::Open);
    EXPECT_TRUE(chooser.DeleteOne("a"));
    EXPECT_FALSE(Stored("a"));
    EXPECT_TRUE(fs::exists(folder.Path() / "trash-home/Trash/files/a/a.ini"));

    ui.messageAnswers = {kIdNo};
    EXPECT_FALSE(chooser.DeleteAll());
    EXPECT_TRUE(Stored("b"));
    ui.messageAnswers = {kIdYes};
    EXPECT_TRUE(chooser.DeleteAll());
    EXPECT_TRUE(store.Folder().List().empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, "确定要删除全部文件吗?"));
}

}  // namespace
}  // namespace mervane
