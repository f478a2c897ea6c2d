/*
 * Shows three masked password edits prefilled from a ChangePwdForm converted from GBK. On confirm
 * it writes all three back as GBK; cancelling leaves the form as it was.
 */
#include "gui/change_pwd_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

#include "gui/dialog_parts.h"
#include "gui/text.h"

namespace mervane {

namespace {
// Both limits are 15. The edit bounds characters, while FillForm hands a 15-byte bound to ToGbk;
// the two differ because a Chinese character takes two GBK bytes.
constexpr int kPasswordChars = 15;
constexpr std::size_t kPasswordBytes = 15;
}  // namespace

CChangePwd::CChangePwd(const ChangePwdForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("修改密码"));

    m_old = new QLineEdit(FromGbk(form.oldPassword), this);
    m_new = new QLineEdit(FromGbk(form.newPassword), this);
    m_confirm = new QLineEdit(FromGbk(form.confirm), this);
    for (QLineEdit* edit : {m_old, m_new, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kPasswordChars);
    }
    m_old->setMinimumWidth(200);

    QDialogButtonBox* buttons = ConfirmCancelButtons(this, &m_ok, &m_cancel);
    LayOutForm(this, {{QString::fromUtf8("原密码:"), m_old}, {QString::fromUtf8("新密码:"), m_new}, {QString::fromUtf8("确认新密码:"), m_confirm}}, buttons);
    m_old->setFocus();
}

void CChangePwd::FillForm(ChangePwdForm& form) const {
    form.oldPassword = ToGbk(m_old->text(), kPasswordBytes);
    form.newPassword = ToGbk(m_new->text(), kPasswordBytes);
    form.confirm = ToGbk(m_confirm->text(), kPasswordBytes);
}

bool CChangePwd::Run(QWidget* parent, ChangePwdForm& form) {
    CChangePwd dialog(form, parent);
    // The form is only written when the dialog is accepted.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
