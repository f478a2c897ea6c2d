#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "gui/forward_dialog.h"
#include "gui/proxy_dialog.h"

using namespace mervane;

namespace {

QStringList Labels(QWidget& dialog) {
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

TEST(ProxyDialog, HidesThePasswordAndTakesOnlyDigitsForThePort) {
    CSetProxy dialog(ProxyForm{"10.0.0.1", "3128", "ops", "hunter2"});
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("代理服务器设置"));
    EXPECT_TRUE(Labels(dialog).contains(
        QString::fromUtf8("如果您通过代理上网，请向网管获取这些网络参数。")));
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.PasswordEdit()->text(), QString("hunter2"));
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定"));

    dialog.show();
    dialog.PortEdit()->clear();
    QTest::keyClicks(dialog.PortEdit(), "8a0801");
    EXPECT_EQ(dialog.PortEdit()->text(), QString("80801"));  // letters refused, five at most
    dialog.AddressEdit()->setText(QString::fromUtf8("代理一"));

    ProxyForm form;
    dialog.FillForm(form);
    EXPECT_EQ(form.address, "\xB4\xFA\xC0\xED\xD2\xBB");  // GBK
    EXPECT_EQ(form.port, "80801");
    EXPECT_EQ(form.user, "ops");
    EXPECT_EQ(form.password, "hunter2");
}

TEST(ProxyDialog, TheHintStaysOnOneLine) {
    CSetProxy dialog(ProxyForm{});
    dialog.show();
    QLabel* hint = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().startsWith(QString::fromUtf8("如果您"))) hint = label;
    ASSERT_NE(hint, nullptr);
    // Wrapped, the last word of the sentence ends up alone on a second line.
    EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
}

TEST(ProxyDialog, CancelLeavesTheFormAsItWas) {
    ProxyForm form{"h", "1", "u", "p"};
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<CSetProxy*>(QApplication::activeModalWidget())) {
            dialog->AddressEdit()->setText("changed");
            dialog->reject();
        }
    });
    EXPECT_FALSE(CSetProxy::Run(nullptr, form));
    EXPECT_EQ(form.address, "h");
}

TEST(ForwardDialog, TenNumberedEditsAndTheButtonThatClosedIt) {
    ForwardForm shown;
    shown.numbers[1] = "13800000002";
    struct Case {
        const char* button;
        ForwardChoice choice;
    };
    for (const Case& c :
         {Case{"申请转移", ForwardChoice::Register}, Case{"注销转移", ForwardChoice::Cancel},
          Case{"退出", ForwardChoice::Exit}}) {
        ForwardForm form = shown;
        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<CSettransfer*>(QApplication::activeModalWidget());
            if (!dialog) return;
            QTest::keyClicks(dialog->NumberEdit(9), "139x00");
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QString::fromUtf8(c.button)) button->click();
        });
        EXPECT_EQ(CSettransfer::Run(nullptr, form), c.choice) << c.button;
        if (c.choice != ForwardChoice::Exit) EXPECT_EQ(form.numbers[9], "13900") << c.button;
        EXPECT_EQ(form.numbers[1], "13800000002");
    }

    CSettransfer dialog(shown);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("短信回复转移设置"));
    const QStringList labels = Labels(dialog);
    EXPECT_TRUE(labels.contains(QString::fromUtf8("手机号码01：")));
    EXPECT_TRUE(labels.contains(QString::fromUtf8("手机号码10：")));
    EXPECT_EQ(dialog.NumberEdit(1)->text(), QString("13800000002"));
}

}  // namespace
