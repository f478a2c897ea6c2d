/*
 * The login dialog: an editable combo of recent names, a password edit, and three buttons that end
 * the dialog through done() with their ids as result codes. The constructor fills the combo from
 * the form's GBK names and picks the starting name. It keeps 登录 enabled only while a name is
 * present. Run always executes the dialog and then fills the form, whatever button closed it.
 * Choice maps the result code back to a LoginChoice.
 */
#include "gui/login_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

namespace {
// These are the characters the edits accept; FillForm separately passes the byte sizes below to
// ToGbk when the text leaves the dialog.
constexpr int kNameChars = 32;
constexpr int kPasswordChars = 16;
// The user record holds 31 bytes of name and 15 of password.
constexpr std::size_t kNameBytes = 31;
constexpr std::size_t kPasswordBytes = 15;
}  // namespace

CLogin::CLogin(const LoginForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("用户登录"));

    m_name = new QComboBox(this);
    m_name->setEditable(true);
    // Enter must press "登录", not add the typed name to the list.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->lineEdit()->setMaxLength(kNameChars);
    m_name->setMinimumWidth(200);
    // Empty names in the form are left out of the combo.
    for (const std::string& name : form.names)
        if (!name.empty()) m_name->addItem(FromGbk(name));

    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kPasswordChars);

    m_login = new QPushButton(QString::fromUtf8("登录"), this);
    m_register = new QPushButton(QString::fromUtf8("新注册"), this);
    m_exit = new QPushButton(QString::fromUtf8("退出"), this);
    m_login->setDefault(true);
    m_register->setAutoDefault(false);
    m_exit->setAutoDefault(false);

    auto* fields = new QFormLayout;
    fields->addRow(QString::fromUtf8("用户名:"), m_name);
    fields->addRow(QString::fromUtf8("密码:"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_login);
    buttons->addWidget(m_register);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // No name given: the first recent name is offered.
    if (form.name.empty() && m_name->count() > 0) {
        m_name->setCurrentIndex(0);
    } else {
        // Otherwise no item is chosen and the given name, possibly empty, is placed in the edit as
        // typed text.
        m_name->setCurrentIndex(-1);
        m_name->setEditText(FromGbk(form.name));
    }
    m_password->setText(FromGbk(form.password));
    // Logging in needs a name. With a name already present, the caret starts in the password
    // field.
    m_login->setEnabled(!m_name->currentText().isEmpty());
    if (!m_name->currentText().isEmpty()) m_password->setFocus();

    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, &CLogin::OnNameTyped);
    connect(m_name, &QComboBox::activated, this, &CLogin::OnNameChosen);
    // done() with the button's id lets Choice tell the buttons apart after exec() returns.
    connect(m_login, &QPushButton::clicked, this, [this] { done(kLoginButton); });
    connect(m_register, &QPushButton::clicked, this, [this] { done(kRegisterButton); });
    connect(m_exit, &QPushButton::clicked, this, [this] { done(kExitButton); });
}

void CLogin::OnNameTyped(const QString& text) { m_login->setEnabled(!text.isEmpty()); }

// Picking a name from the list empties the password field and enables 登录, since a listed name is
// never empty.
void CLogin::OnNameChosen(int) {
    m_password->clear();
    m_login->setEnabled(true);
}

// Closing the window ends the dialog with the reject code, which falls to the default case and
// counts as Exit.
LoginChoice CLogin::Choice() const {
    switch (result()) {
        case kLoginButton:
            return LoginChoice::Login;
        case kRegisterButton:
            return LoginChoice::Register;
        default:
            return LoginChoice::Exit;
    }
}

void CLogin::FillForm(LoginForm& form) const {
    form.names.clear();
    // Because of NoInsert, a typed name never becomes an item, so only the original names go back
    // to the form.
    for (int i = 0; i < m_name->count(); ++i)
        form.names.push_back(ToGbk(m_name->itemText(i), kNameBytes));
    form.name = ToGbk(m_name->currentText(), kNameBytes);
    form.password = ToGbk(m_password->text(), kPasswordBytes);
}

// The form is filled even after Exit, so the caller always receives the names, the name and the
// password as they stand.
LoginChoice CLogin::Run(QWidget* parent, LoginForm& form) {
    CLogin dialog(form, parent);
    dialog.exec();
    dialog.FillForm(form);
    return dialog.Choice();
}

}  // namespace mervane
