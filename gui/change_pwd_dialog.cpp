#include "gui/change_pwd_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

namespace {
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

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("确认"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8("原密码:"), m_old);
    fields->addRow(QString::fromUtf8("新密码:"), m_new);
    fields->addRow(QString::fromUtf8("确认新密码:"), m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    m_old->setFocus();
}

void CChangePwd::FillForm(ChangePwdForm& form) const {
    form.oldPassword = ToGbk(m_old->text(), kPasswordBytes);
    form.newPassword = ToGbk(m_new->text(), kPasswordBytes);
    form.confirm = ToGbk(m_confirm->text(), kPasswordBytes);
}

bool CChangePwd::Run(QWidget* parent, ChangePwdForm& form) {
    CChangePwd dialog(form, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
