#include "gui/new_user_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

namespace {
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
    for (QLineEdit* edit : {m_password, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kPasswordChars);
    }

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QString::fromUtf8("确认"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8("用户名:"), m_name);
    fields->addRow(QString::fromUtf8("密码:"), m_password);
    fields->addRow(QString::fromUtf8("确认密码:"), m_confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    m_name->setFocus();
}

void CNewUser::FillForm(NewUserForm& form) const {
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
