// The MMS document chooser and the material dialog: the core decides their buttons, the
// dialogs hand back GBK. GoogleTest cases under the runner's QApplication.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "gui/material_dialog.h"
#include "gui/select_file_dialog.h"
#include "gui/text.h"

namespace mervane {
namespace {

// In open mode the name is read-only, Delete shows, and OK reads 打开. OK asks form.accept with the
// GBK name and keeps the dialog open when it returns false. Delete asks deleteOne, drops the row
// and clears the name.
TEST(SelectFileDialogTest, OpenModeListsDocumentsAndAsksTheCoreOnEveryButton) {
    std::vector<std::string> asked, deleted;
    SelectFileForm form;
    form.names = {ToGbk(QString::fromUtf8("晚报")), "b"};
    form.name = "b";
    form.accept = [&](const std::string& name) {
        asked.push_back(name);
        // Only "b" is accepted, so the OK click on the first entry is refused.
        return name == "b";
    };
    form.deleteOne = [&](const std::string& name) {
        deleted.push_back(name);
        return true;
    };
    CSelectFile dialog(form);
    EXPECT_TRUE(dialog.NameEdit()->isReadOnly());
    EXPECT_FALSE(dialog.DeleteButton()->isHidden());
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("打开"));
    // Row 1 is current because form.name is "b", the second entry.
    EXPECT_EQ(dialog.List()->currentRow(), 1);

    dialog.List()->setCurrentRow(0);
    // The click signal is emitted by hand, as a mouse click on the row would emit it.
    Q_EMIT dialog.List()->itemClicked(dialog.List()->item(0));
    EXPECT_EQ(dialog.NameEdit()->text(), QString::fromUtf8("晚报"));
    dialog.OkButton()->click();  // refused by the core: the dialog stays
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(asked, std::vector<std::string>{ToGbk(QString::fromUtf8("晚报"))});

    dialog.DeleteButton()->click();
    EXPECT_EQ(deleted, std::vector<std::string>{ToGbk(QString::fromUtf8("晚报"))});
    EXPECT_EQ(dialog.List()->count(), 1);
    EXPECT_TRUE(dialog.NameEdit()->text().isEmpty());
}

// Save mode lets the name be typed, hides both delete buttons and labels OK 保存.
TEST(SelectFileDialogTest, SaveModeHidesTheDeleteButtons) {
    SelectFileForm form;
    form.saveMode = true;
    form.name = "x";
    CSelectFile dialog(form);
    EXPECT_FALSE(dialog.NameEdit()->isReadOnly());
    EXPECT_TRUE(dialog.DeleteButton()->isHidden());
    EXPECT_TRUE(dialog.DeleteAllButton()->isHidden());
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("保存"));
}

// The info line counts the three characters of the editor's text, zero-padded to 0003. FillForm
// turns the editor's LF into CR LF and converts the text to GBK.
TEST(MaterialDialogTest, HandsBackTitleAndTextWithFileLineBreaks) {
    MaterialForm form;
    form.width = 40;
    form.height = 30;
    form.kilobytes = 2;
    form.title = ToGbk(QString::fromUtf8("西湖"));
    CEditMMSStorage dialog(form);
    EXPECT_EQ(dialog.TitleEdit()->text(), QString::fromUtf8("西湖"));
    dialog.TextEdit()->setPlainText(QString::fromUtf8("一\n二"));
    EXPECT_EQ(dialog.Info()->text(), QString::fromUtf8("图像尺寸:40X30,图像大小:2K,文字大小:0003"));
    MaterialForm out;
    dialog.FillForm(out);
    EXPECT_EQ(out.title, ToGbk(QString::fromUtf8("西湖")));
    EXPECT_EQ(out.text, ToGbk(QString::fromUtf8("一\r\n二")));
}

}  // namespace
}  // namespace mervane
