/*
 * Builds the proxy dialog from a GBK ProxyForm, converting each value to a QString for its edit,
 * and on OK writes the edits back as GBK through FillForm. Run owns the whole cycle: a dialog on
 * the stack, a modal exec, and the form written only when the user confirms.
 */
#include "gui/proxy_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/dialog_parts.h"
#include "gui/text.h"

namespace mervane {

namespace {
constexpr int kAddressChars = 15;
constexpr int kPortChars = 5;
constexpr int kUserChars = 31;
constexpr int kPasswordChars = 15;
// The settings file holds at most 31 bytes of each value.
constexpr std::size_t kValueBytes = 31;
}  // namespace

CSetProxy::CSetProxy(const ProxyForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("代理服务器设置"));

    m_address = new QLineEdit(FromGbk(form.address), this);
    // These limits count characters in the edit, while FillForm passes ToGbk a limit counted in
    // bytes, kValueBytes.
    m_address->setMaxLength(kAddressChars);
    m_port = new QLineEdit(FromGbk(form.port), this);
    m_port->setMaxLength(kPortChars);
    // Only digits are accepted, so the port may be empty but never holds signs or letters; with
    // the five-character cap it stays at or below 99999.
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    m_user = new QLineEdit(FromGbk(form.user), this);
    m_user->setMaxLength(kUserChars);
    // A secret: never shown on the screen.
    m_password = new QLineEdit(FromGbk(form.password), this);
    m_password->setMaxLength(kPasswordChars);
    m_password->setEchoMode(QLineEdit::Password);
    m_address->setMinimumWidth(200);

    QDialogButtonBox* buttons = ConfirmCancelButtons(this, &m_ok, &m_cancel);
    m_ok->setText(QString::fromUtf8("确定"));
    LayOutForm(this,
               {{QString::fromUtf8("地址:"), m_address},
                {QString::fromUtf8("端口:"), m_port},
                {QString::fromUtf8("用户名:"), m_user},
                {QString::fromUtf8("密码:"), m_password}},
               buttons);
    auto* hint =
        new QLabel(QString::fromUtf8("如果您通过代理上网，请向网管获取这些网络参数。"), this);
    // The static_cast takes the layout that LayOutForm set on the dialog to be a QVBoxLayout;
    // inserting at index 0 puts the hint above the form rows.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, hint);
    m_address->setFocus();
}

void CSetProxy::FillForm(ProxyForm& form) const {
    form.address = ToGbk(m_address->text(), kValueBytes);
    form.port = ToGbk(m_port->text(), kValueBytes);
    form.user = ToGbk(m_user->text(), kValueBytes);
    form.password = ToGbk(m_password->text(), kValueBytes);
}

bool CSetProxy::Run(QWidget* parent, ProxyForm& form) {
    CSetProxy dialog(form, parent);
    // A rejected dialog leaves the form exactly as it came in.
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
