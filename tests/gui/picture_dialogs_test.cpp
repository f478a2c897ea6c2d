#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "common/file_names.h"
#include "gui/edit_image_dialog.h"
#include "gui/picture_settings_dialog.h"
#include "tests/mms/image_fixtures.h"

using namespace mervane;

namespace {

void Drag(QWidget* area, QPoint from, QPoint to) {
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(area, (from + to) / 2);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, to);
}

// Closes the message box the dialog is about to show, as a user would; keeps its text.
void DismissNextMessageBox(QString& text) {
    QTimer::singleShot(0, [&text] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
        box->close();
    });
}

TEST(EditImageDialog, CropsThenScalesWithTheMouseAndTheKeyboard) {
    test::ScratchFolder folder;
    const auto source = test::WritePicture(folder / "source.png", 200, 100, "PNG");
    std::string png = test::ReadBytes(source);
    png.resize(20 * 1024, '\0');
    test::WriteBytes(source, png);

    EditImageForm form{files::GbkName(source), files::GbkName(folder / "TempImage2.jpg"), 40, 0};
    EditImageDialog dialog(form);
    dialog.show();
    ASSERT_TRUE(dialog.Loaded());
    EXPECT_FALSE(dialog.SelectRadio()->isChecked());
    EXPECT_FALSE(dialog.ScaleRadio()->isChecked());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    EXPECT_FALSE(dialog.WidthPercentEdit()->isEnabled());

    QWidget* area = dialog.PictureArea();
    Drag(area, {220, 190}, {320, 290});  // no mode yet: nothing happens
    EXPECT_FALSE(dialog.Editor().Selection());

    QTest::mouseClick(dialog.SelectRadio(), Qt::LeftButton);
    Drag(area, {220, 190}, {320, 290});
    EXPECT_EQ(dialog.SizeLabel()->text(), QString::fromUtf8("选定区域：100X100(10K)"));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseMove(area, {250, 240});
    EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor);  // inside the selection
    QTest::mouseMove(area, {400, 240});
    EXPECT_EQ(area->cursor().shape(), Qt::CrossCursor);

    QTest::mouseClick(dialog.ScaleRadio(), Qt::LeftButton);
    EXPECT_TRUE(dialog.WidthPercentEdit()->isEnabled());
    QTest::mouseMove(area, {322, 250});
    EXPECT_EQ(area->cursor().shape(), Qt::SizeHorCursor);  // just right of the right edge
    Drag(area, {322, 250}, {370, 250});
    EXPECT_EQ(dialog.WidthPercentEdit()->text(), "150");
    EXPECT_EQ(dialog.HeightPercentEdit()->text(), "100");

    dialog.HeightPercentEdit()->selectAll();
    QTest::keyClicks(dialog.HeightPercentEdit(), "50");
    EXPECT_EQ(*dialog.Editor().Selection(), (AreaRect{220, 190, 370, 240}));

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const QImage written(QString::fromStdString((folder / "TempImage2.jpg").native()));
    EXPECT_EQ(written.size(), QSize(150, 50));
}

TEST(EditImageDialog, OpensAgainstTheMainWindowsCorner) {
    test::ScratchFolder folder;
    const auto source = test::WritePicture(folder / "a.png", 100, 80, "PNG");
    QWidget window;
    window.move(100, 50);
    EditImageDialog dialog({files::GbkName(source), files::GbkName(folder / "out.jpg"), 40, 0}, &window);
    EXPECT_EQ(dialog.pos(), QPoint(140, 50));
}

TEST(EditImageDialog, RefusesFilesItCannotEditAndKeepsItsPicture) {
    test::ScratchFolder folder;
    const auto source = test::WritePicture(folder / "a.png", 100, 80, "PNG");
    EditImageDialog dialog({files::GbkName(source), files::GbkName(folder / "out.jpg"), 0, 0});
    dialog.show();
    dialog.Command(EditImageDialog::kSelectAll);
    EXPECT_TRUE(dialog.SelectRadio()->isChecked());
    ASSERT_TRUE(dialog.Editor().Selection());

    QString shown;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = box->findChild<QLabel*>("qt_msgbox_label")->text();
            box->close();
        }
    });
    dialog.ChangePicture(files::GbkName(folder / "movie.gif"));
    EXPECT_EQ(shown, QString::fromUtf8("无法编辑该文件类型"));
    EXPECT_TRUE(dialog.Editor().Selection());  // nothing changed

    test::WritePicture(folder / "b.bmp", 300, 200, "BMP");
    dialog.ChangePicture(files::GbkName(folder / "b.bmp"));
    EXPECT_EQ(dialog.Editor().Picture().size(), QSize(300, 200));
    EXPECT_FALSE(dialog.Editor().Selection());
    EXPECT_FALSE(dialog.SelectRadio()->isChecked());
}

TEST(SetPictureDialog, RestoresDefaultsAndRefusesSidesOutOfRange) {
    CSetPicture dialog(PictureSettingsForm{false, 320, 240});
    dialog.show();
    EXPECT_EQ(dialog.WidthEdit()->text(), "320");
    EXPECT_FALSE(dialog.AutoCheck()->isChecked());
    QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);
    PictureSettingsForm form;
    dialog.FillForm(form);
    EXPECT_EQ(form.width, 176);
    EXPECT_EQ(form.height, 220);
    EXPECT_TRUE(form.autoCompress);

    dialog.HeightEdit()->setText("401");
    QString shown;
    DismissNextMessageBox(shown);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(shown, QString::fromUtf8("请输入一个在 50 和 400 之间的整数。"));  // as for the play time
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.focusWidget(), dialog.HeightEdit());

    dialog.HeightEdit()->setText("50");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

}  // namespace
