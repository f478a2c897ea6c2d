#pragma once

#include <QDialog>

#include "common/ui.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace mervane {

// The login dialog: pick or type a name, give the password, or register a new user.
class CLogin : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog template; the result codes of done() are the button ids.
    static constexpr int kNameCombo = 1095;
    static constexpr int kPasswordEdit = 1111;
    static constexpr int kLoginButton = 1;
    static constexpr int kRegisterButton = 1112;
    static constexpr int kExitButton = 2;

    CLogin(const LoginForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally and hands back the combo's items, the name and the password.
    static LoginChoice Run(QWidget* parent, LoginForm& form);

    // The button that ended the dialog; closing the window counts as "退出".
    LoginChoice Choice() const;
    // Fills form with what the dialog holds, as GBK cut to the sizes the user records hold.
    void FillForm(LoginForm& form) const;

    QComboBox* NameCombo() const { return m_name; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QPushButton* LoginButton() const { return m_login; }
    QPushButton* RegisterButton() const { return m_register; }

private:
    void OnNameTyped(const QString& text);
    void OnNameChosen(int index);

    QComboBox* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_exit = nullptr;
};

}  // namespace mervane
