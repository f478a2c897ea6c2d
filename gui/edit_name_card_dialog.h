#pragma once

#include <QDialog>
#include <QPixmap>

#include "common/ui.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace mervane {

// The card editor: a borderless strip under the edited row of the card list with the card's
// fields, the sex choice, the birthday picker and the two subscriptions.
class CEditNameCard : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 1068;
    static constexpr int kSexCombo = 1069;
    static constexpr int kMobileEdit = 1070;
    static constexpr int kSalutationEdit = 1071;
    static constexpr int kBirthdayPicker = 1072;
    static constexpr int kCompanyEdit = 1073;
    static constexpr int kAddressEdit = 1074;
    static constexpr int kOfficePhoneEdit = 1075;
    static constexpr int kFaxEdit = 1076;
    static constexpr int kPostcodeEdit = 1077;
    static constexpr int kEmailEdit = 1078;
    static constexpr int kSmsCheck = 1155;
    static constexpr int kMmsCheck = 1156;

    // background: the strip's picture; without one a plain panel is drawn.
    CEditNameCard(const NameCardForm& form, const QString& background, QWidget* parent = nullptr);

    // Shows the dialog modally at topLeft (global); true when confirmed, the form filled as GBK.
    static bool Run(QWidget* parent, const QString& background, const QPoint& topLeft,
                    NameCardForm& form);

    // Where the strip goes: at wanted when it fits, else moved back inside window (all global).
    static QPoint PlaceInside(const QRect& window, const QSize& size, const QPoint& wanted);

    void FillForm(NameCardForm& form) const;

    QLineEdit* Edit(int id) const;
    QComboBox* SexCombo() const { return m_sex; }
    QDateEdit* BirthdayPicker() const { return m_birthday; }
    QCheckBox* SmsCheck() const { return m_sms; }
    QCheckBox* MmsCheck() const { return m_mms; }
    QPushButton* OkButton() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::pair<int, QLineEdit*>> m_edits;
    QComboBox* m_sex = nullptr;
    QDateEdit* m_birthday = nullptr;
    bool m_birthdayChanged = false;
    QCheckBox* m_sms = nullptr;
    QCheckBox* m_mms = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPixmap m_background;
};

}  // namespace mervane
