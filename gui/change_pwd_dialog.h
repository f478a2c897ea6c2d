#pragma once

#include <QDialog>

#include "common/ui.h"

class QLineEdit;
class QPushButton;

namespace mervane {

// The password change dialog: the old password and the new one typed twice.
class CChangePwd : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOldEdit = 1090;
    static constexpr int kNewEdit = 1141;
    static constexpr int kConfirmEdit = 1142;

    CChangePwd(const ChangePwdForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; true when confirmed, with the form filled as GBK.
    static bool Run(QWidget* parent, ChangePwdForm& form);

    void FillForm(ChangePwdForm& form) const;

    QLineEdit* OldEdit() const { return m_old; }
    QLineEdit* NewEdit() const { return m_new; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
