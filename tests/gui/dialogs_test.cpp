/*
 * Drives the login, new-user, change-password and notice dialogs with simulated keys and clicks,
 * then checks what each one hands back. Each dialog is built from its form struct and shown. The
 * helpers below edit it, a button or key closes it, and only then does FillForm copy its fields
 * back as GBK bytes cut to the record's size. The notice test also checks its fixed geometry and a
 * countdown that starts at 60. RunDialogsTests runs every slot of DialogsTest through
 * QTest::qExec, so the shared runner can call it beside other QtTest classes.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <string>
#include <vector>

#include "gui/change_pwd_dialog.h"
#include "gui/login_dialog.h"
#include "gui/new_user_dialog.h"
#include "gui/prompt_msg.h"

using namespace mervane;

namespace {
// GBK bytes, as the core hands them over.
const std::string kZhangSan = "\xD5\xC5\xC8\xFD";  // 张三
const std::string kLiSi = "\xC0\xEE\xCB\xC4";      // 李四
const std::string kHan = "\xBA\xBA";               // 汉

// QTest::keyClicks takes Latin-1 only; other characters arrive as typed text.
void Type(QWidget* widget, const QString& text) {
    // Each QChar is sent on its own: one below 0x80 goes through keyClick as a key, and anything
    // else as a Key_unknown event that carries the character as its text, so 李四 arrives as two
    // text events.
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Empties the edit through key events, Ctrl+A then Backspace, so the dialog sees the same edits a
// user makes rather than a programmatic change.
void ClearByKeys(QLineEdit* edit) {
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

// Joins n copies of s, and gives an empty string when n is zero or less; Repeat(kHan, 15) builds
// the 30-byte GBK name the new-user dialog should keep.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no name given, the first recent name is selected; a given name that is in the list
    // stays selected; with no names at all, the login button starts disabled.
    void loginOffersTheFirstRecentNameWhenNoneIsGiven() {
        CLogin dialog(LoginForm{{kZhangSan, "bob"}, "", ""});
        QCOMPARE(dialog.NameCombo()->count(), 2);
        QCOMPARE(dialog.NameCombo()->currentText(), QString::fromUtf8("张三"));
        QVERIFY(dialog.LoginButton()->isEnabled());

        CLogin kept(LoginForm{{kZhangSan, "bob"}, "bob", ""});
        QCOMPARE(kept.NameCombo()->currentText(), QString("bob"));

        CLogin empty(LoginForm{});
        QVERIFY(!empty.LoginButton()->isEnabled());
    }

    // The login button follows whether the name edit holds text after each keystroke: one
    // character enables it, and deleting that character disables it.
    void loginButtonFollowsTheTypedName() {
        CLogin dialog(LoginForm{});
        dialog.show();
        QLineEdit* name = dialog.NameCombo()->lineEdit();
        QTest::keyClicks(name, "a");
        QVERIFY(dialog.LoginButton()->isEnabled());
        QTest::keyClick(name, Qt::Key_Backspace);
        QVERIFY(!dialog.LoginButton()->isEnabled());
        QTest::keyClicks(name, "xy");
        QVERIFY(dialog.LoginButton()->isEnabled());
    }

    // The form brings a name that is not in the recent list, together with a password; clearing
    // the name by keys disables login before a list entry is picked.
    void choosingARecentNameEmptiesThePassword() {
        CLogin dialog(LoginForm{{"alice", "bob"}, "carol", "secret"});
        dialog.show();
        QCOMPARE(dialog.NameCombo()->currentText(), QString("carol"));
        QCOMPARE(dialog.PasswordEdit()->text(), QString("secret"));
        ClearByKeys(dialog.NameCombo()->lineEdit());
        QVERIFY(!dialog.LoginButton()->isEnabled());

        QTest::keyClick(dialog.NameCombo(), Qt::Key_Down);  // picks "alice" from the list
        QCOMPARE(dialog.NameCombo()->currentText(), QString("alice"));
        QVERIFY(dialog.PasswordEdit()->text().isEmpty());
        QVERIFY(dialog.LoginButton()->isEnabled());
    }

    // One row for each way to close the dialog: the button column picks the button to click, and
    // the choice column is the LoginChoice that Choice() must then report.
    void loginHandsBackItemsNameAndPasswordAsGbk_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("login") << CLogin::kLoginButton << int(LoginChoice::Login);
        QTest::newRow("register") << CLogin::kRegisterButton << int(LoginChoice::Register);
        QTest::newRow("exit") << CLogin::kExitButton << int(LoginChoice::Exit);
    }
    void loginHandsBackItemsNameAndPasswordAsGbk() {
        QFETCH(int, button);
        QFETCH(int, choice);
        CLogin dialog(LoginForm{{kZhangSan, "bob"}, "", ""});
        dialog.show();
        QLineEdit* name = dialog.NameCombo()->lineEdit();
        ClearByKeys(name);
        Type(name, QString::fromUtf8("李四"));
        // The edit takes 16 characters; the record keeps 15 bytes.
        QTest::keyClicks(dialog.PasswordEdit(), "0123456789abcdefXYZ");
        // Of the 19 keys typed, the edit keeps the first 16, so the trailing XYZ never reaches the
        // dialog.
        QCOMPARE(dialog.PasswordEdit()->text(), QString("0123456789abcdef"));

        // Exit is not looked up as a button here; it maps to nullptr, and the dialog is closed
        // with Escape instead.
        QPushButton* pressed = button == CLogin::kLoginButton      ? dialog.LoginButton()
                               : button == CLogin::kRegisterButton ? dialog.RegisterButton()
                                                                   : nullptr;
        if (pressed)
            QTest::mouseClick(pressed, Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(int(dialog.Choice()), choice);

        // Whatever closed the dialog, FillForm returns the recent list unchanged and the typed
        // name as the four GBK bytes of kLiSi.
        LoginForm form;
        dialog.FillForm(form);
        QCOMPARE(form.names, (std::vector<std::string>{kZhangSan, "bob"}));
        QCOMPARE(form.name, kLiSi);
        // FillForm drops the sixteenth byte, 'f', from the 16 characters the edit held.
        QCOMPARE(form.password, std::string("0123456789abcde"));
    }

    // The dialog starts from the entries it is given, including a confirm that does not match the
    // password, and the password edit masks its input.
    void newUserShowsTheLastEntriesAndCutsToTheRecord() {
        CNewUser dialog(NewUserForm{kLiSi, "abc", "abd"});
        dialog.show();
        QCOMPARE(dialog.NameEdit()->text(), QString::fromUtf8("李四"));
        QCOMPARE(dialog.PasswordEdit()->text(), QString("abc"));
        QCOMPARE(dialog.ConfirmEdit()->text(), QString("abd"));
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);

        dialog.NameEdit()->clear();
        // Forty double-byte characters are typed; the edit stops at 31 characters, so FillForm
        // must then cut by bytes and not by characters.
        Type(dialog.NameEdit(), QString::fromUtf8("汉").repeated(40));
        QCOMPARE(dialog.NameEdit()->text().size(), 31);  // characters, as the edit counts
        dialog.ConfirmEdit()->clear();
        // Eighteen ASCII keys; FillForm keeps only the first 15 bytes of the confirm field.
        QTest::keyClicks(dialog.ConfirmEdit(), "0123456789abcdefgh");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        // OK accepts even though the password and the confirm differ, so the dialog itself does
        // not compare them.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        NewUserForm form;
        dialog.FillForm(form);
        QCOMPARE(form.name, Repeat(kHan, 15));  // 31 bytes hold 15 double-byte characters
        QCOMPARE(form.password, std::string("abc"));
        QCOMPARE(form.confirm, std::string("0123456789abcde"));
    }

    // All three edits mask their input. Return in the confirm edit accepts the dialog, and each
    // field comes back as GBK without any match check.
    void changePasswordRoundTrip() {
        CChangePwd dialog(ChangePwdForm{});
        dialog.show();
        for (QLineEdit* edit : {dialog.OldEdit(), dialog.NewEdit(), dialog.ConfirmEdit()})
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog.OldEdit(), "old");
        // Non-ASCII text goes through Type and comes back from FillForm as six GBK bytes.
        Type(dialog.NewEdit(), QString::fromUtf8("新密码"));
        QTest::keyClicks(dialog.ConfirmEdit(), "new");
        QTest::keyClick(dialog.ConfirmEdit(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        ChangePwdForm form;
        dialog.FillForm(form);
        QCOMPARE(form.oldPassword, std::string("old"));
        QCOMPARE(form.newPassword, std::string("\xD0\xC2\xC3\xDC\xC2\xEB"));  // 新密码
        QCOMPARE(form.confirm, std::string("new"));
    }

    // The notice is a fixed 300 by 150 window whose OK button sits 90 px from its right edge and
    // 32 px from its bottom edge.
    void noticeIgnoresEscapeAndOkStopsTheCountdown() {
        CPromptMsg notice(QString{});
        QCOMPARE(notice.size(), QSize(300, 150));
        QCOMPARE(notice.OkButton()->geometry(), QRect(300 - 90, 150 - 32, 80, 24));
        QSignalSpy wanted(&notice, &CPromptMsg::mainWindowWanted);

        notice.SetText(QString::fromUtf8("提示：收到3条新短信！"));
        notice.ShowAgain();
        QVERIFY(notice.isVisible());
        QVERIFY(notice.CountdownRunning());
        QCOMPARE(notice.SecondsLeft(), 60);
        // Showing the notice starts the count at 60. The test waits up to 2.5 s for it to tick
        // once, and showing it again while it runs keeps 59.
        QTRY_COMPARE_WITH_TIMEOUT(notice.SecondsLeft(), 59, 2500);
        notice.ShowAgain();  // already counting: the count goes on
        QCOMPARE(notice.SecondsLeft(), 59);

        QTest::keyClick(&notice, Qt::Key_Escape);
        QVERIFY(notice.isVisible());

        // OK hides the notice, stops the count and emits mainWindowWanted once, so the next show
        // restarts at 60. Escape before it did none of this.
        QTest::mouseClick(notice.OkButton(), Qt::LeftButton);
        QCOMPARE(wanted.count(), 1);
        QVERIFY(!notice.isVisible());
        QVERIFY(!notice.CountdownRunning());
        notice.ShowAgain();
        QCOMPARE(notice.SecondsLeft(), 60);
    }
};

// Called by the shared runner with its own arguments; qExec runs every private slot of
// DialogsTest, including each _data row, and returns the failure count.
int RunDialogsTests(int argc, char** argv) {
    DialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_test.moc"
