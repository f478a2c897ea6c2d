/*
 * Tests the message window's fixed layout, its read-only text, the Clear button shown only on
 * request, its placement beside a given rectangle, and how it closes.
 */
#include "gui/browse_msg.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace mervane {
namespace {

TEST(BrowseMsgTest, ShowsTextReadOnlyAndOnlyTheCloseButtonForRecords) {
    CBrowseMsg window(QString{});
    EXPECT_EQ(window.size(), QSize(280, 473));
    EXPECT_EQ(window.Editor()->geometry(), QRect(7, 34, 260, 360));
    EXPECT_TRUE(window.Editor()->isReadOnly());
    EXPECT_EQ(window.CloseButton()->geometry(), QRect(180, 442, 70, 24));
    EXPECT_EQ(window.ClearButton()->geometry().topLeft(), QPoint(100, 442));

    window.ShowText(QString::fromUtf8("[发送时间]\r\n2024-01-01 00:00:01\r\n"), false);
    window.show();
    // Text is expected with each CRLF turned into a single line feed.
    EXPECT_EQ(window.Text(), QString::fromUtf8("[发送时间]\n2024-01-01 00:00:01\n"));
    EXPECT_FALSE(window.ClearButton()->isVisible());
    window.ShowText(QString::fromUtf8("来电"), true);
    EXPECT_TRUE(window.ClearButton()->isVisible());

    window.PlaceBeside(QRect(500, 200, 800, 600));
    // The expected position is 260, 290, with x written as 500 + 40 - 280 from the rectangle's
    // left and the window's width.
    EXPECT_EQ(window.pos(), QPoint(500 + 40 - 280, 290));

    QSignalSpy closed(&window, &CBrowseMsg::closedByUser);
    QTest::keyClick(&window, Qt::Key_Escape);
    // Escape must not close the window; only the Close button hides it and emits closedByUser,
    // once.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(closed.count(), 0);
    QTest::mouseClick(window.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace mervane
