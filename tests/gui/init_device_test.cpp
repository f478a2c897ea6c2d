#include "gui/init_device.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

namespace mervane {
namespace {

// Every line of the text is inside the window in the face it is painted in.
void ExpectFits(const CInitDevice& busy) {
    const QFontMetrics metrics(busy.TextFont());
    const QStringList lines = busy.Text().split('\n');
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), busy.width() - 32) << line.toStdString();
    EXPECT_LE(metrics.lineSpacing() * lines.size(), busy.height() - 16);
}

TEST(InitDeviceTest, ASendsProgressStaysInsideTheWindow) {
    CInitDevice busy(QString{});
    busy.Show(QString::fromUtf8("请稍候..."));
    EXPECT_EQ(busy.TextFont().pixelSize(), 32);  // a short text keeps the large face

    for (const char* text : {"正在提交数据，请稍候...\n(20000/20000)",
                             "正在提交数据，请稍候...(200/600)"}) {
        busy.Show(QString::fromUtf8(text));
        ExpectFits(busy);
    }
}

}  // namespace
}  // namespace mervane
