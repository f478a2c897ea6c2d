// The card editor: built from the form, handing back GBK cut to the card's limits, a birthday
// only when the picker was touched.
#include "gui/edit_name_card_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "gui/text.h"

namespace mervane {
namespace {

TEST(EditNameCardDialog, ShowsTheCardAndHandsBackTheEdits) {
    NameCardForm form;
    form.name = ToGbk(QString::fromUtf8("张三"));
    form.mobile = "13800000001";
    form.sex = 2;
    form.birthday = "1980-02-03";
    form.mmsSubscription = false;
    CEditNameCard dialog(form, QString());
    EXPECT_EQ(dialog.Edit(CEditNameCard::kNameEdit)->text(), QString::fromUtf8("张三"));
    EXPECT_EQ(dialog.SexCombo()->currentText(), QString::fromUtf8("未知"));
    EXPECT_EQ(dialog.BirthdayPicker()->date(), QDate(1980, 2, 3));
    EXPECT_TRUE(dialog.SmsCheck()->isChecked());
    EXPECT_FALSE(dialog.MmsCheck()->isChecked());

    NameCardForm out;
    dialog.FillForm(out);
    EXPECT_FALSE(out.birthdayChanged);

    // Eight Chinese characters are 16 bytes: the name keeps 15, so seven characters.
    dialog.Edit(CEditNameCard::kNameEdit)->setText(QString::fromUtf8("一二三四五六七八"));
    dialog.Edit(CEditNameCard::kPostcodeEdit)->setText(QStringLiteral("1000801"));
    dialog.SexCombo()->setCurrentIndex(1);
    dialog.BirthdayPicker()->setDate(QDate(1990, 5, 6));
    dialog.MmsCheck()->setChecked(true);
    dialog.FillForm(out);
    EXPECT_EQ(out.name, ToGbk(QString::fromUtf8("一二三四五六七")));
    EXPECT_EQ(out.postcode, "100080");
    EXPECT_EQ(out.sex, 1);
    EXPECT_TRUE(out.birthdayChanged);
    EXPECT_EQ(out.birthday, "1990-05-06");
    EXPECT_TRUE(out.smsSubscription && out.mmsSubscription);
}

TEST(EditNameCardDialog, NewCardStartsAtTodayUntouched) {
    CEditNameCard dialog(NameCardForm{}, QString());
    EXPECT_EQ(dialog.BirthdayPicker()->date(), QDate::currentDate());
    EXPECT_EQ(dialog.SexCombo()->currentIndex(), 0);
    EXPECT_EQ(dialog.size(), QSize(800, 180));
    NameCardForm out;
    dialog.FillForm(out);
    EXPECT_FALSE(out.birthdayChanged);
}

// The strip is 800 wide like the window: opened under a row of the list (which starts 162 px
// right of the window's edge) it must move left, and under a low row up, to stay inside.
TEST(EditNameCardDialog, StripStaysInsideTheMainWindow) {
    const QRect window(111, 83, 800, 600);
    const QSize strip(800, 180);
    const struct {
        QPoint wanted, placed;
    } cases[] = {
        {{273, 255}, {111, 255}},  // under the first row: pulled back to the window's left edge
        {{273, 590}, {111, 503}},  // under a row near the bottom: lifted to end at the bottom
        {{50, 40}, {111, 83}},     // left of and above the window
    };
    for (const auto& c : cases) {
        const QPoint placed = CEditNameCard::PlaceInside(window, strip, c.wanted);
        EXPECT_EQ(placed, c.placed) << c.wanted.x() << "," << c.wanted.y();
        EXPECT_TRUE(window.contains(QRect(placed, strip)));
    }
    // A narrower strip keeps the place it asked for.
    EXPECT_EQ(CEditNameCard::PlaceInside(window, QSize(600, 180), {273, 255}), QPoint(273, 255));
}

}  // namespace
}  // namespace mervane
