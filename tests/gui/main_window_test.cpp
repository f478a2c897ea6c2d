// The Qt window over the core: started as a user starts it, its controls at their places, and
// what the user does reaching the core.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <fstream>

#include "common/word_sum.h"
#include "gui/login_dialog.h"
#include "gui/main_window.h"
#include "gui/new_user_dialog.h"
#include "gui/shockwave_flash.h"
#include "gui/text.h"
#include "shell/control_ids.h"
#include "shell/instance_lock.h"
#include "tests/support/program_folder.h"

#ifndef MERVANE_EXECUTABLE
#error "MERVANE_EXECUTABLE must name the built program"
#endif

namespace mervane {
namespace {

bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QTest::qWait(20);
    return done();
}

// Answers the login by registering a new user, as a first user would.
void RegisterWhenAsked(const QString& name, const QString& password) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, name, password] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<CLogin*>(modal)) {
            login->RegisterButton()->click();
        } else if (auto* newUser = qobject_cast<CNewUser*>(modal)) {
            newUser->NameEdit()->setText(name);
            newUser->PasswordEdit()->setText(password);
            newUser->ConfirmEdit()->setText(password);
            newUser->OkButton()->click();
            poll->deleteLater();
        }
    });
    poll->start(20);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream movie(MERVANE_MOVIE_FILE, std::ios::binary);
        folder.Write("Parameter/config.bin", std::string(std::istreambuf_iterator<char>(movie), {}));
        checksum = *WordSum16(folder.File("Parameter/config.bin"));
    }
    test::ProgramFolder folder;
    std::uint16_t checksum = 0;
};

TEST_F(MainWindowTest, StartsMirrorsTheCoreAndForwardsInput) {
    MainWindow window(QString::fromStdString(folder.ExecutablePath()), checksum);
    CTarvexDlg& dlg = window.Dlg();
    RegisterWhenAsked(QStringLiteral("测试员"), QStringLiteral("pw"));
    window.Start();
    ASSERT_TRUE(WaitFor([&] { return FromGbk(dlg.Movie().Variable("m_PRODUCTTYPE")) == "登录用户:测试员"; }));
    EXPECT_EQ(window.size(), QSize(800, 600));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    // Every native control at its place, hidden until its page comes.
    for (const ControlSpec& spec : MainWindowControls()) {
        if (spec.kind == ControlKind::Window) continue;
        QWidget* w = window.Control(spec.id);
        ASSERT_NE(w, nullptr) << spec.id;
        EXPECT_EQ(w->geometry(), QRect(spec.rect.left, spec.rect.top, spec.rect.width, spec.rect.height))
            << spec.id;
        EXPECT_TRUE(w->isHidden()) << spec.id;
    }

    // A movie command switches the page; its controls show.
    Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_SENDMMS"), QString());
    EXPECT_EQ(dlg.CurrentPage(), kPageMms);
    EXPECT_FALSE(window.Control(ctl::kMmsTextEditor)->isHidden());
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(window.Control(ctl::kMmsTextEditor))->toPlainText(),
              QStringLiteral("请在这里输入文字"));

    // The caret reaches the core in GBK bytes; a selection or a place the core gives shows.
    auto* editor = qobject_cast<QPlainTextEdit*>(window.Control(ctl::kMmsTextEditor));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(2);  // after "请在"
    editor->setTextCursor(cursor);
    EXPECT_EQ(dlg.Controls().Get(ctl::kMmsTextEditor).selStart, 4);
    window.Run([&] {
        ControlState& state = dlg.Controls().Edit(ctl::kMmsTextEditor);
        state.selStart = 6;
        state.selEnd = 10;
        state.rect.top += 40;
    });
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("里输"));
    const Rect moved = dlg.Controls().Get(ctl::kMmsTextEditor).rect;
    EXPECT_EQ(editor->geometry(), QRect(moved.left, moved.top, moved.width, moved.height));

    // Line ends: CR LF in the core, LF in the editor; offsets count them each way.
    editor->setPlainText(QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), ToGbk(QStringLiteral("第一行\r\n第二行")));
    cursor = editor->textCursor();
    cursor.setPosition(4);  // after the line end
    editor->setTextCursor(cursor);
    EXPECT_EQ(dlg.Controls().Get(ctl::kMmsTextEditor).selStart, 8);
    window.Run([&] { dlg.Controls().SetText(ctl::kMmsTextEditor, ToGbk(QStringLiteral("甲\r\n乙"))); });
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("甲\n乙"));

    // Typing and leaving the maximum size edit stores the setting.
    Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_SYSTEMPARA"), QString());
    auto* size = qobject_cast<QLineEdit*>(window.Control(ctl::kMaxMmsSize));
    ASSERT_FALSE(size->isHidden());
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("80"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(size, &out);
    EXPECT_EQ(dlg.Controls().Text(ctl::kMaxMmsSize), "80");
    EXPECT_NE(folder.Read("Parameter/sysconfig.ini").find("FileSize=80"), std::string::npos);

    // An out-of-range size goes back to the last one, in the widget too.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("0"));
    QApplication::sendEvent(size, &out);
    EXPECT_EQ(size->text(), QStringLiteral("80"));

    // Radio pairs stay exclusive through the core.
    Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_SENDSMS"), QString());
    auto* later = qobject_cast<QAbstractButton*>(window.Control(ctl::kSmsSendLater));
    later->click();
    EXPECT_TRUE(later->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(window.Control(ctl::kSmsSendNow))->isChecked());

    // A command of the movie that comes during a provider call is dropped, not run after it;
    // a page command still turns the page once the call is over.
    window.Run([&] {
        const CTarvexDlg::BusyScope busy(dlg);
        Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_EXIT"), QString());
        Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_SENDMMS"), QString());
    });
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(dlg.CurrentPage(), kPageMms);

    Q_EMIT window.Movie()->FSCommand(QStringLiteral("IDF_EXIT"), QString());
    EXPECT_TRUE(dlg.IsEnded());
}

TEST(SecondCopy, EndsAtOnceWithoutAWindow) {
    test::ProgramFolder runtime;
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.Path().string()));
    InstanceLock first;
    ASSERT_TRUE(first.Acquire(kInstanceMutexName));

    pid_t pid = 0;
    char program[] = MERVANE_EXECUTABLE;
    char* argv[] = {program, nullptr};
    ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
    int status = -1;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) QTest::qWait(20);
    if (!WIFEXITED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the second copy did not end by itself";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace mervane
