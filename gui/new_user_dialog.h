#pragma once

#include <QDialog>

#include "common/ui.h"

class QLineEdit;
class QPushButton;

namespace mervane {

// The registration dialog: a new name with its password typed twice.
class CNewUser : public QDialog {
    Q_OBJECT
public:
    static constexpr int kNameEdit = 1112;
    static constexpr int kPasswordEdit = 1141;
    static constexpr int kConfirmEdit = 1142;

    // Opens with the form's values, so that a refused registration shows the last entries.
    CNewUser(const NewUserForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; true when confirmed, with the form filled as GBK.
    static bool Run(QWidget* parent, NewUserForm& form);

    void FillForm(NewUserForm& form) const;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
