/*
 * Builds the registration dialog from a form held as GBK bytes. The name and both password fields
 * are converted to text for three edits and converted back to GBK on confirmation. Run creates the
 * dialog, waits for it modally and writes the form only when it was accepted, so a cancel leaves
 * the caller's form unchanged.
 */
#include "gui/new_user_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/dialog_parts.h"
#include "gui/text.h"

namespace mervane {

namespace {
// These are limits on typed characters for the edits; the byte counts below are what FillForm
// passes to ToGbk.
constexpr int kNameChars = 31;
constexpr int kPasswordChars = 15;
constexpr std::size_t kNameBytes = 31;
constexpr std::size_t kPasswordBytes = 15;
}  // namespace

CNewUser::CNewUser(const NewUserForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("用户注册"));

    m_name = new QLineEdit(FromGbk(form.name), this);
    m_name->setMaxLength(kNameChars);
    m_name->setMinimumWidth(200);
    m_password = new QLineEdit(FromGbk(form.password), this);
    m_confirm = new QLineEdit(FromGbk(form.confirm), this);
    // Both password edits hide what is typed and share the same character limit.
    for (QLineEdit* edit : {m_password, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kPasswordChars);
    }

    QDialogButtonBox* buttons = ConfirmCancelButtons(this, &m_ok, &m_cancel);
    LayOutForm(this, {{QString::fromUtf8("用户名:"), m_name}, {QString::fromUtf8("密码:"), m_password}, {QString::fromUtf8("确认密码:"), m_confirm}}, buttons);
    m_name->setFocus();
}

void CNewUser::FillForm(NewUserForm& form) const {
    // Each field is converted with its own byte count: the name with 31, the password and its
    // confirmation with 15.
    form.name = ToGbk(m_name->text(), kNameBytes);
    form.password = ToGbk(m_password->text(), kPasswordBytes);
    form.confirm = ToGbk(m_confirm->text(), kPasswordBytes);
}

bool CNewUser::Run(QWidget* parent, NewUserForm& form) {
    CNewUser dialog(form, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
