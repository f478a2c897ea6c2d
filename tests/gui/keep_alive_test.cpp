// The window while a provider call waits: the transport's waits hand it its turn, so the busy
// window of a send takes the Stop click in the middle of a batch's call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "common/http_wait_scope.h"
#include "common/word_sum.h"
#include "gui/init_device.h"
#include "gui/main_window.h"
#include "gui/text.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

CInitDevice* BusyWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* busy = qobject_cast<CInitDevice*>(widget); busy && busy->isVisible()) return busy;
    return nullptr;
}

TEST(KeepAlive, StopPressedWhileABatchsCallWaitsIsSeenBeforeTheNextBatch) {
    test::ProgramFolder folder;
    std::ifstream movie(MERVANE_MOVIE_FILE, std::ios::binary);
    folder.Write("Parameter/config.bin", std::string(std::istreambuf_iterator<char>(movie), {}));
    MainWindow window(QString::fromStdString(folder.ExecutablePath()),
                      *WordSum16(folder.File("Parameter/config.bin")));
    Ui& ui = window.Dlg().GetUi();
    const std::string text = ToGbk(QStringLiteral("正在提交数据，请稍候..."));

    EXPECT_TRUE(ui.SendProgress(text, 0, 400));
    CInitDevice* busy = BusyWindow();
    ASSERT_NE(busy, nullptr);
    auto* stop = busy->findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    // The click is an event that waits for the window's next turn.
    QTimer::singleShot(0, stop, [stop] { stop->click(); });
    {
        const CTarvexDlg::BusyScope call(window.Dlg());
        HttpWaitScope::Pause(120);  // the transport waiting for the provider's answer
    }
    EXPECT_TRUE(busy->StopRequested());
    EXPECT_FALSE(ui.SendProgress(text, 200, 400));
    ui.HideBusy();
}

TEST(MessageBoxes, AShortTextLeavesTheTitleWhole) {
    test::ProgramFolder folder;
    std::ifstream movie(MERVANE_MOVIE_FILE, std::ios::binary);
    folder.Write("Parameter/config.bin", std::string(std::istreambuf_iterator<char>(movie), {}));
    MainWindow window(QString::fromStdString(folder.ExecutablePath()),
                      *WordSum16(folder.File("Parameter/config.bin")));
    int width = 0;
    int titleWidth = -1;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->close();
        }
    });
    window.Dlg().GetUi().MessageBox(ToGbk(QStringLiteral("设置成功！")), MsgButtons::Ok,
                                    MsgIcon::None);
    EXPECT_GT(width, titleWidth + 100);
}

}  // namespace
}  // namespace mervane
