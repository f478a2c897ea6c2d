/*
 * Exercises the material library page of the main dialog against a temporary program folder. It
 * covers paging the thumbnails over the material list, selecting a thumbnail place, and adding
 * pictures through the file chooser, the image editor and the material dialog. It also covers
 * deleting after a confirmation and inserting the selection into the current message frame. Each
 * test gives commands to the page and reads the results back through movie variables and dialog
 * controls, while the scripted UI answers the questions in the order the page asks them. Both
 * pages are attached before the dialog initialises, and one group is created and scanned, so every
 * test starts with that group current.
 */
#include "mms/material_page.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/files.h"
#include "common/ui.h"
#include "mms/mms_page.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/mms/image_fixtures.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

class MaterialPageTest : public ::testing::Test {
protected:
    // The order matters here. The rooms are attached before OnInitDialog, and the group is added
    // before OnStartLibraries rescans, so the page opens on that group. XDG_DATA_HOME sends
    // anything moved to the trash into the test folder.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (folder.Path() / "trash-home").c_str(), 1);
        dlg.AttachRoom(RoomId::Mms, &mms);
        dlg.AttachRoom(RoomId::Material, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        ASSERT_EQ(page.Library().AddGroup("风景").change, LibraryGroups::GroupChange::Done);
        page.OnStartLibraries();
    }
    // Unsetting the variable keeps the temporary trash location out of later tests in the same
    // process.
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

    // This is the folder of the group created in SetUp, where Fill and the adding tests expect the
    // materials to appear.
    fs::path Group() const { return folder.Path() / "MMSSample" / u8"风景"; }
    // A real picture on disk; returns its GBK path.
    std::string Picture(const fs::path& path, int width = 40, int height = 30) {
        fs::create_directories(path.parent_path());
        // A solid image of the requested size, saved as a JPEG, gives the page real dimensions to
        // report, such as 40X30 in the status line.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(0x2266AA);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPG"));
        return files::GbkName(path);
    }
    void Fill(int count) {
        // Each file holds one byte, enough to be listed but not a real picture. Zero padding keeps
        // the names 0001.jpg and up in numeric order, and the closing rescan makes the page see
        // them.
        for (int n = 1; n <= count; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "%04d.jpg", n);
            std::ofstream(Group() / name).put('j');
        }
        page.OnStartLibraries();
    }
    const std::string& Var(const std::string& name) { return dlg.Movie().Variable(name); }
    // Sends a movie command to the page directly, with an optional argument, as the movie would.
    void Cmd(const std::string& command, const std::string& argument = "") {
        page.OnCommand(command, argument);
    }

    test::ProgramFolder folder;
    test::ScriptedUi ui;
    // Members are built in declaration order, so folder and ui exist before dlg, and mms exists
    // before page, which receives its address.
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    MmsPage mms{dlg};
    MaterialPage page{dlg, &mms};
};

// Twenty materials and fifteen places. ENDPAGE starts at 20 - 15 = 5, so places 1 to 15 show
// indexes 5 to 19. LASTPAGE from 5 clamps at 0. From 0, a page and then a line reach 20, one line
// being five places as the delete test also shows.
TEST_F(MaterialPageTest, PagingShowsFifteenThumbnailsFromTheFirstVisible) {
    Fill(20);
    EXPECT_EQ(Var("m_EndThrumbImageFile"), "20");
    Cmd("IDF_ENDPAGE");
    EXPECT_EQ(Var("m_StartThrumbImageFile"), "5");
    // Place 1 always shows the first visible material, which is index 5 after ENDPAGE.
    EXPECT_EQ(files::FsPath(Var("ThrumbImageFile1")).filename(), page.Materials()[5]);
    EXPECT_NE(Var("ThrumbImageFile15"), "");
    Cmd("IDF_LASTPAGE");
    EXPECT_EQ(Var("m_StartThrumbImageFile"), "0");
    Cmd("IDF_LASTLINE");
    EXPECT_EQ(page.FirstVisible(), 0);
    Cmd("IDF_NEXTPAGE");
    Cmd("IDF_NEXTLINE");
    EXPECT_EQ(page.FirstVisible(), 20);
    EXPECT_EQ(Var("ThrumbImageFile1"), "");  // past the list: empty places
    Cmd("IDF_HOMEPAGE");
    EXPECT_EQ(page.FirstVisible(), 0);
}

// Places are numbered from 1, counted from the first visible material. With one material only "1"
// maps to it, so "0", "2", "16" (beyond the fifteen places), a negative number and a non-number
// all leave the selection at -1.
TEST_F(MaterialPageTest, SelectingShowsTheMaterialAndIgnoresPlacesPastTheList) {
    Picture(Group() / "0001.jpg", 40, 30);
    ASSERT_TRUE(page.Library().Edit("风景", "0001.jpg", "西湖", "湖光山色"));
    page.OnStartLibraries();
    for (const char* place : {"0", "2", "16", "-1", "x"}) {
        Cmd("IDF_SELECTTHRUMBIMAGEFILE", place);
        EXPECT_EQ(page.Selected(), -1) << place;
    }
    Cmd("IDF_SELECTTHRUMBIMAGEFILE", "1");
    EXPECT_EQ(page.Selected(), 0);
    // The status line gives the name, the extension, the pixel size and the file size in
    // kilobytes, and the small 40 by 30 JPEG shows as 1K.
    EXPECT_EQ(Var("StatusInfo1"), "文件名:0001.jpg,文件类型:jpg,图像尺寸:40X30,图像大小:1K");
    EXPECT_EQ(Var("m_ImageTitle1"), "西湖");
    // The edit box shows only the material's text, with a CRLF appended, and not its title.
    EXPECT_EQ(dlg.Controls().Text(ctl::kMaterialEdit), "湖光山色\r\n");
}

TEST_F(MaterialPageTest, AddingRunsEditorAndDialogOnAWorkingCopyThatAlwaysGoes) {
    // The source is a BMP outside the library, so the editor runs first and writes its result to
    // the working copy `work`. That copy only becomes a material after the material dialog
    // accepts.
    const std::string source = Picture(folder.Path() / "pictures" / u8"晚报.bmp");
    const fs::path work = folder.Path() / "TempMMSFile/MaterialWork.jpg";

    // The material dialog is cancelled: nothing is added, the working copy is gone.
    ui.fileAnswers.push_back(source);
    ui.editImageScript.push_back([&](EditImageForm& form) {
        Picture(files::FsPath(form.output));
        return true;
    });
    // The queued answers are taken as the page asks for them: first the chosen file, then the
    // editor script, then the material dialog script.
    page.OnMenuCommand(5108);
    EXPECT_EQ(Var("StatusInfo1"), "添加图片失败！");
    EXPECT_FALSE(fs::exists(work));
    EXPECT_TRUE(page.Materials().empty());

    ui.fileAnswers.push_back(source);
    ui.editImageScript.push_back([&](EditImageForm& form) {
        EXPECT_EQ(files::FsPath(form.output), work);
        Picture(files::FsPath(form.output));
        return true;
    });
    ui.materialScript.push_back([](MaterialForm& form) {
        EXPECT_EQ(form.width, 40);
        form.title = "标题";
        form.text = "正文";
        return true;
    });
    page.OnMenuCommand(5108);
    // The first material of an empty group is numbered 0001 and keeps the picture's extension. Its
    // title and text go to a .txt file with the same stem, one line each, ending in CRLF.
    EXPECT_EQ(Var("StatusInfo1"), "【0001.jpg】已成功加入素材库！");
    EXPECT_EQ(page.Materials(), std::vector<std::string>{"0001.jpg"});
    EXPECT_EQ(files::ReadFile(Group() / "0001.txt"), "标题\r\n正文\r\n");
    EXPECT_FALSE(fs::exists(work));
    // The end-of-list variable follows the new size of the list.
    EXPECT_EQ(Var("m_EndThrumbImageFile"), "1");

    // No editor or dialog script is queued for this run, and the .doc is refused by its type with
    // the GBK path in the status line.
    ui.fileAnswers.push_back(files::GbkName(folder.Path() / "notes.doc"));
    page.OnMenuCommand(5108);
    EXPECT_EQ(Var("StatusInfo1"),
              "不支持该文件类型:" + files::GbkName(folder.Path() / "notes.doc"));
}

TEST_F(MaterialPageTest, AGifIsTitledInTheMaterialDialogWithoutTheEditor) {
    const fs::path gif = folder.Path() / "pictures" / u8"动画.gif";
    fs::create_directories(gif.parent_path());
    // WriteGif writes a 30 by 20 GIF. Its bytes are kept so the stored copy can be compared with
    // it exactly.
    test::WriteGif(gif, 30, 20);
    const std::string bytes = *files::ReadFile(gif);

    // Cancelled: nothing is added.
    ui.fileAnswers.push_back(files::GbkName(gif));
    // Returning false cancels the material dialog.
    ui.materialScript.push_back([](MaterialForm&) { return false; });
    page.OnMenuCommand(5108);
    EXPECT_EQ(Var("StatusInfo1"), "添加图片失败！");
    EXPECT_TRUE(page.Materials().empty());

    ui.fileAnswers.push_back(files::GbkName(gif));
    ui.materialScript.push_back([&](MaterialForm& form) {
        // The dialog receives the original GIF path rather than a working copy, with its own
        // dimensions.
        EXPECT_EQ(files::FsPath(form.picture), gif);
        EXPECT_EQ(form.width, 30);
        EXPECT_EQ(form.height, 20);
        form.title = "动画";
        form.text = "红色";
        return true;
    });
    page.OnMenuCommand(5108);
    // Over both GIF runs the image editor was never opened.
    EXPECT_TRUE(ui.editImageShown.empty());
    EXPECT_EQ(Var("StatusInfo1"), "【0001.gif】已成功加入素材库！");
    EXPECT_EQ(files::ReadFile(Group() / "0001.gif"), bytes);  // unchanged, frames and all
    EXPECT_EQ(files::ReadFile(Group() / "0001.txt"), "动画\r\n红色\r\n");

    // Too large: refused before any dialog.
    const fs::path large = folder.Path() / "pictures" / "large.gif";
    // The file is the GIF followed by 81 KiB of zero bytes. An unchanged materialShown count shows
    // it was refused before the material dialog could open.
    ASSERT_TRUE(files::AtomicReplace(large, bytes + std::string(81 * 1024, '\0')));
    ui.fileAnswers.push_back(files::GbkName(large));
    const std::size_t shown = ui.materialShown.size();
    page.OnMenuCommand(5108);
    EXPECT_EQ(Var("StatusInfo1"), "添加图片失败！");
    EXPECT_EQ(ui.materialShown.size(), shown);
    EXPECT_EQ(page.Materials(), std::vector<std::string>{"0001.gif"});
}

TEST_F(MaterialPageTest, DeletingAsksAndKeepsTheFirstVisibleIndex) {
    Fill(17);
    // One line moves the first visible index from 0 to 5, so place 12 is index 5 + 12 - 1 = 16,
    // the 17th material.
    Cmd("IDF_NEXTLINE");
    const fs::path seventeenth = Group() / files::FsPath(page.Materials()[16]);
    // The text file holds a title line and a text line, and the edit box shows only the text line.
    ASSERT_TRUE(files::AtomicReplace(fs::path(seventeenth).replace_extension(".txt"),
                                     "标题\r\n它的文字\r\n"));
    Cmd("IDF_SELECTTHRUMBIMAGEFILE", "12");  // the 17th
    EXPECT_EQ(dlg.Controls().Text(ctl::kMaterialEdit), "它的文字\r\n");
    // The first delete is answered No and keeps all 17 materials; the second is answered Yes.
    ui.messageAnswers = {kIdNo, kIdYes};
    page.OnMenuCommand(5106);
    EXPECT_EQ(page.Materials().size(), 17u);
    page.OnMenuCommand(5106);
    EXPECT_EQ(page.Materials().size(), 16u);
    // The first visible index stays at 5 even though the list shrank to 16, while the selection
    // goes back to -1.
    EXPECT_EQ(page.FirstVisible(), 5);
    EXPECT_EQ(Var("m_CurSelectImageFile"), "-1");
    EXPECT_EQ(dlg.Controls().Text(ctl::kMaterialEdit), "");  // the deleted material's text goes
    EXPECT_EQ(Var("m_EndThrumbImageFile"), "16");
    // Each delete attempt asks the confirmation once, which gives two identical messages.
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, "您确定要删除选定的素材吗?"));
}

TEST_F(MaterialPageTest, InsertingPutsPictureAndTextIntoTheCurrentFrame) {
    Picture(Group() / "0001.jpg", 40, 30);
    ASSERT_TRUE(page.Library().Edit("风景", "0001.jpg", "西湖", "湖光山色"));
    page.OnStartLibraries();
    // Insert mode is switched on through the movie variable. A successful insert switches it off
    // and hides the material tree.
    dlg.Movie().SetVariable("m_InsertMMSMode", "true");
    Cmd("IDF_INSERTMMS");  // nothing selected: ignored
    EXPECT_FALSE(mms.Document().frames[0].HasPicture());

    Cmd("IDF_SELECTTHRUMBIMAGEFILE", "1");
    Cmd("IDF_INSERTMMS");
    const MMSFrame& frame = mms.Document().frames[0];
    EXPECT_TRUE(frame.HasPicture());
    EXPECT_EQ(frame.Text, "湖光山色\r\n");
    // The placeholder flag is cleared, whereas frames of a new document carry 1.
    EXPECT_EQ(frame.TextIsPlaceholder, 0);
    EXPECT_EQ(Var("m_InsertMMSMode"), "false");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kMaterialTree));
}

}  // namespace
}  // namespace mervane
