// The phrase page driven through the main window's handlers with the scripted Ui.
#include "addressbook/phrase_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/phrase_insert_target.h"
#include "common/files.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;
using test::ScriptedUi;
using T = ControlEvent::Type;

// Stands in for the send page's editor and records each phrase handed to it, in order.
struct FakeEditor : PhraseInsertTarget {
    void InsertPhrase(const std::string& phrase) override { inserted.push_back(phrase); }
    std::vector<std::string> inserted;
};

class PhrasePageTest : public ::testing::Test {
protected:
    // Sets up two groups; greet has a whitespace-only line that loading drops. The page is
    // attached before OnInitDialog, and IDF_SMSSTORAGE then shows the phrase page, so each test
    // starts there with greet loaded.
    void SetUp() override {
        folder.Write("SMSSample/smssamplegroup.ini", "[短语组]\r\nGroup=greet/notice/\r\n");
        folder.Write("SMSSample/greet.txt", "Hello\r\n  \r\nGood morning\r\n");
        folder.Write("SMSSample/notice.txt", "Meeting at 9\r\n");
        dlg.AttachRoom(RoomId::Phrases, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.OnMovieCommand("IDF_SMSSTORAGE", "");
    }

    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        // Each row reads as its ordinal cell, a space and its text cell, for example "1 Hello".
        for (const ListRow& row : dlg.Controls().Get(ctl::kPhraseList).list.rows)
            out.push_back(row.cells.at(0) + " " + row.cells.at(1));
        return out;
    }
    std::vector<int> Selected() { return dlg.Controls().Get(ctl::kPhraseList).list.SelectedRows(); }
    std::string Editor() { return dlg.Controls().Text(ctl::kPhraseEdit); }
    // Sets the selection and then sends ListSelChanged, because the page reacts to the event, not
    // to the input alone.
    void Select(const std::vector<int>& rows) {
        dlg.Controls().InputListSelection(ctl::kPhraseList, rows);
        dlg.OnControlEvent({T::ListSelChanged, ctl::kPhraseList});
    }
    // Same pattern for the editor: put the text in, then send TextChanged.
    void Type(const std::string& text) {
        dlg.Controls().InputText(ctl::kPhraseEdit, text);
        dlg.OnControlEvent({T::TextChanged, ctl::kPhraseEdit});
    }
    // The answer is queued before the event because the menu is shown and answered while the event
    // is handled. Row -1 is a click off any row, and 0 chooses nothing.
    void Menu(int row, int chosen) {
        ui.menuAnswers.push_back(chosen);
        dlg.OnControlEvent({T::ContextMenu, ctl::kPhraseList, row});
    }
    std::string GroupName(TreeItemId item) {
        return dlg.Controls().Get(ctl::kPhraseTree).tree.Item(item).text;
    }
    std::string Caret() { return GroupName(dlg.Controls().Get(ctl::kPhraseTree).tree.Caret()); }
    std::string ReadFile(const std::string& name) {
        return files::ReadFile(folder.Path() / "SMSSample" / name).value_or("<missing>");
    }

    ProgramFolder folder;
    ScriptedUi ui;
    // The dialog takes ui and the folder, and page takes the dialog, so each must be declared
    // after the ones it is built from.
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    PhrasePage page{dlg};
};

// On start the first group is current, with its first row selected and shown in the editor.
TEST_F(PhrasePageTest, EditorTypingGoesIntoTheSelectedRowAndIsSaved) {
    EXPECT_EQ(Caret(), "greet");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Hello", "2 Good morning"}));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Editor(), "Hello");

    Select({1});
    EXPECT_EQ(Editor(), "Good morning");
    // Clears the change left by the selection, so the change read below is the typing's alone: row
    // 1, not the whole list.
    dlg.Controls().TakeListChange(ctl::kPhraseList);
    Type("Good evening");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Hello", "2 Good evening"}));
    const ListChange change = dlg.Controls().TakeListChange(ctl::kPhraseList);
    EXPECT_FALSE(change.whole);
    EXPECT_EQ(change.rows, std::set<int>{1});

    dlg.OnMovieCommand("IDF_SAVEPHRASE", "");
    EXPECT_EQ(ReadFile("greet.txt"), "Hello\r\nGood evening\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

// With no row selected, typing appends row 3 and selects it, so further typing edits that row.
TEST_F(PhrasePageTest, TypingWithNoRowSelectedAddsARow) {
    Select({});
    Type("New one");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Hello", "2 Good morning", "3 New one"}));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    Type("New one!");  // the row added is the selected one now
    EXPECT_EQ(Rows().back(), "3 New one!");
}

TEST_F(PhrasePageTest, NewPhraseAppendsOneEmptyRowAndDeleteSelectsTheNextRow) {
    // 5105 is 新建短语. Chosen on a row and then off any row, it appends one empty row, selects it and
    // moves focus to the editor each time.
    Menu(0, 5105);
    Menu(-1, 5105);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Hello", "2 Good morning", "3 "}));
    EXPECT_EQ(Selected(), std::vector<int>{2});
    EXPECT_EQ(ui.focused, (std::vector<int>{ctl::kPhraseEdit, ctl::kPhraseEdit}));

    Select({0, 2});
    // 5103 is 删除短语. The remaining row keeps ordinal 2, becomes selected and fills the editor.
    Menu(0, 5103);
    EXPECT_EQ(Rows(), std::vector<std::string>{"2 Good morning"});  // not renumbered yet
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Editor(), "Good morning");
    EXPECT_TRUE(ui.messages.empty());  // deleting phrases asks nothing

    // These calls choose nothing and only record menus. The fourth menu, opened on a row, offers
    // delete and edit. The fifth, off any row with nothing selected, offers only new, import and
    // export.
    Menu(0, 0);
    Select({});
    Menu(-1, 0);
    auto ids = [](const std::vector<MenuItem>& menu) {
        std::vector<std::string> out;
        for (const MenuItem& item : menu) out.push_back(std::to_string(item.id) + item.text);
        return out;
    };
    ASSERT_EQ(ui.menus.size(), 5u);
    EXPECT_EQ(ids(ui.menus[3]),
              (std::vector<std::string>{"5103删除短语", "5104修改短语", "5105新建短语", "0",
                                        "5140从文本文件导入短语", "5141导出短语到文本文件"}));
    EXPECT_EQ(ids(ui.menus[4]),
              (std::vector<std::string>{"5105新建短语", "0", "5140从文本文件导入短语",
                                        "5141导出短语到文本文件"}));
}

TEST_F(PhrasePageTest, DeletingTheCurrentGroupLoadsAnotherAndWritesNothingBack) {
    Type("changed");
    // Yes answers the single confirmation. greet's file and list entry go, and notice, the
    // remaining group, is loaded.
    ui.messageAnswers = {kIdYes};
    dlg.OnMovieCommand("IDF_REMOVEGROUP", "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"您确定要删除当前数据吗?"});
    EXPECT_EQ(Caret(), "notice");
    EXPECT_EQ(Rows(), std::vector<std::string>{"1 Meeting at 9"});
    EXPECT_EQ(ReadFile("smssamplegroup.ini"), "[短语组]\r\nGroup=notice/\r\n");

    // The edit typed before the removal is not written back to the deleted group's file.
    dlg.OnMovieCommand("IDF_SAVEPHRASE", "");
    EXPECT_EQ(ReadFile("greet.txt"), "<missing>");
    EXPECT_EQ(ReadFile("notice.txt"), "Meeting at 9\r\n");
    EXPECT_TRUE(page.OnQueryClose());  // nothing unsaved is left
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(PhrasePageTest, UnsavedEditsAreAskedAboutAndAFailedSaveKeepsThem) {
    // A directory in place of greet.txt makes every save of greet fail.
    fs::remove(folder.Path() / "SMSSample" / "greet.txt");
    fs::create_directory(folder.Path() / "SMSSample" / "greet.txt");
    Type("changed");
    dlg.OnMovieCommand("IDF_SAVEPHRASE", "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"保存短语失败！"});

    // Switching group: Cancel keeps it; closing: Yes fails to save and keeps the window.
    ui.messageAnswers = {kIdCancel, kIdYes, kIdOk};
    // Clicking the second root, notice, raises the prompt about greet's unsaved edit.
    dlg.OnTreeInput({TreeInput::Type::Click, ctl::kPhraseTree,
                     dlg.Controls().Get(ctl::kPhraseTree).tree.Roots().at(1)});
    EXPECT_EQ(Caret(), "greet");
    EXPECT_FALSE(page.OnQueryClose());
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{
                  "保存短语失败！", "【greet】组的内容已经被修改，需要保存该数据吗？",
                  "【greet】组的内容已经被修改，需要保存该数据吗？", "保存短语失败！"}));
    // No discards the edit, so closing goes ahead.
    ui.messageAnswers = {kIdNo};
    EXPECT_TRUE(page.OnQueryClose());
}

TEST_F(PhrasePageTest, InsertModeHandsThePhraseToTheSendPagesEditor) {
    FakeEditor editor;
    dlg.OnMovieCommand("IDF_SENDSMS", "");
    ASSERT_TRUE(dlg.Controls().Visible(ctl::kSmsAddressTree));
    // Insert mode sets the movie variable, hides the send page's tree and shows the phrase list in
    // its place.
    page.BeginInsert(editor);
    EXPECT_EQ(dlg.Movie().Variable("m_InsertSMSMode"), "true");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kSmsAddressTree));
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kPhraseList));

    Select({1});
    // A double click hands the row's text over, ends insert mode and returns to the send page.
    dlg.OnControlEvent({T::DoubleClick, ctl::kPhraseList, 1});
    EXPECT_EQ(editor.inserted, std::vector<std::string>{"Good morning"});
    EXPECT_EQ(dlg.Movie().Variable("m_InsertSMSMode"), "false");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kPhraseList));
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kSmsAddressTree));

    // Cancelled: nothing inserted, the page is back.
    page.BeginInsert(editor);
    // After IDF_CANCELINSERTSMS, IDF_INSERTSMS has no insert mode to act in, so nothing reaches
    // the editor.
    dlg.OnMovieCommand("IDF_CANCELINSERTSMS", "");
    dlg.OnMovieCommand("IDF_INSERTSMS", "");
    EXPECT_EQ(editor.inserted.size(), 1u);
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kSmsAddressTree));

    // On the phrase page itself a double click inserts nothing.
    dlg.OnMovieCommand("IDF_SMSSTORAGE", "");
    dlg.OnControlEvent({T::DoubleClick, ctl::kPhraseList, 0});
    EXPECT_EQ(editor.inserted.size(), 1u);
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kPhraseList));
}

TEST_F(PhrasePageTest, PhrasesComeFromAndGoToTextFiles) {
    folder.Write("in.txt", "one\r\n\r\ntwo\n");
    // File dialogs are answered in order: the first for the import, the second for the export.
    ui.fileAnswers = {(folder.Path() / "in.txt").string(), (folder.Path() / "out.txt").string()};
    Menu(0, PhrasePage::kCmdImportPhrases);
    // Imported lines are appended after the existing rows and numbered on from there, with the
    // blank line dropped.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 Hello", "2 Good morning", "3 one", "4 two"}));
    Menu(0, PhrasePage::kCmdExportPhrases);
    EXPECT_EQ(files::ReadFile(folder.Path() / "out.txt").value_or(""),
              "Hello\r\nGood morning\r\none\r\ntwo\r\n");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"成功导入2条短语", "导出文件成功！"}));
}

}  // namespace
}  // namespace mervane
