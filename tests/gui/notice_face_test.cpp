#include <gtest/gtest.h>

#include <QImage>

#include "gui/prompt_msg.h"

namespace mervane {
namespace {

// Pixels of the text (black on the plain panel) inside a rectangle of the window's picture.
int TextPixels(const QImage& picture, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 64) ++count;
    return count;
}

TEST(NoticeFaceTest, ALongNoticeWrapsInsideTheWindow) {
    CPromptMsg notice(QString{});
    notice.SetText(QString::fromUtf8("提示：收到3条新短信！1 位客户已退订"));
    const QImage picture = notice.grab().toImage();
    const int width = picture.width();

    // Nothing is painted in the right margin, where an unwrapped line ran off the edge...
    EXPECT_EQ(TextPixels(picture, QRect(width - 15, 16, 13, 60)), 0);
    // ...and the rest of the text is on a second line.
    EXPECT_GT(TextPixels(picture, QRect(16, 60, width - 32, 30)), 0);
}

}  // namespace
}  // namespace mervane
