/*
 * Builds a preview form of GBK text pieces and picture paths in a temporary folder, one still PNG
 * and one two-frame GIF. It checks that the browse dialog lays its body out read-only, with the
 * pictures inline and CR LF read back as newlines. The GIF must count as animated and the bare web
 * address must become a link. A second case checks that the dialog closes and accepts only when
 * the press and the release both land on its close button.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "common/gbk.h"
#include "gui/mms_preview_dialog.h"

using namespace mervane;

namespace {

// Converts UTF-8 literals and file paths into the GBK bytes the form carries.
std::string Gbk(const char* utf8) { return gbk::FromUtf8(utf8); }

// Two frames of one pixel each: an animation.
QByteArray TwoFrameGif() {
    const QByteArray frame = QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8) +
                             QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);
    return QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0", 19) + frame + frame + "\x3B";
}

// Each piece holds either text or a picture path, never both, and the pages are separated by
// dashed text pieces.
MmsPreviewForm Form(const QTemporaryDir& dir) {
    const QString still = dir.filePath("still.png");
    QImage(40, 30, QImage::Format_RGB32).save(still, "PNG");
    const QString moving = dir.filePath("moving.gif");
    QFile gif(moving);
    gif.open(QIODevice::WriteOnly);
    gif.write(TwoFrameGif());
    gif.close();

    MmsPreviewForm form;
    form.pieces = {{Gbk("主题：晨报\r\n"), {}},
                   {{}, Gbk(still.toUtf8().constData())},
                   {Gbk("\r\n详见 www.example.com 网站\r\n\r\n-------------------------第1页\r\n\r\n"), {}},
                   {{}, Gbk(moving.toUtf8().constData())},
                   {Gbk("\r\n\r\n-------------------------第2页\r\n\r\n"), {}}};
    return form;
}

}  // namespace

// The body is 232 by 344 px at (15, 54) inside a 260 by 448 dialog. Both pictures are named, but
// only the GIF counts as animated.
TEST(CBrowseMms, ShowsTheFramesPageByPageWithPicturesInline) {
    QTemporaryDir dir;
    CBrowseMms dialog(Form(dir));
    EXPECT_EQ(dialog.size(), QSize(260, 448));
    EXPECT_EQ(dialog.Body()->geometry(), QRect(15, 54, 232, 344));
    EXPECT_TRUE(dialog.Body()->isReadOnly());
    const QString text = dialog.Body()->toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("主题：晨报\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("-------------------------第2页"))) << text.toStdString();
    EXPECT_EQ(dialog.PictureNames().size(), 2u);
    EXPECT_EQ(dialog.AnimatedPictures(), 1);
    EXPECT_TRUE(dialog.Body()->toHtml().contains("href=\"http://www.example.com\""));
}

// The first press and release pair leaves the dialog open; the second pair closes and accepts it.
TEST(CBrowseMms, ClosesOnlyWhenPressAndReleaseAreBothOnTheCloseButton) {
    QTemporaryDir dir;
    CBrowseMms dialog(Form(dir));
    dialog.show();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(120, 410));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(200, 410));
    EXPECT_TRUE(dialog.isVisible());
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(106, 402));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(153, 429));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
