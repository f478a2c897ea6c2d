/*
 * A modal dialog for reply forwarding: ten digit-only number edits laid out in two columns,
 * prefilled from the form's GBK numbers. Three buttons close it. 申请转移 and 注销转移 store their choice
 * and accept, and 退出 rejects. Run builds the dialog and executes it. Only after an accept does it
 * copy the edits back into the form as GBK and return the stored choice.
 */
#include "gui/forward_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

namespace {
// The validator admits only digits, which are one GBK byte each, so 31 characters always fit in
// the 31 bytes that FillForm passes to ToGbk.
constexpr int kNumberChars = 31;
constexpr std::size_t kNumberBytes = 31;
}  // namespace

CSettransfer::CSettransfer(const ForwardForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("短信回复转移设置"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (int i = 0; i < kForwardNumbers; ++i) {
        auto* edit = new QLineEdit(FromGbk(form.numbers[i]), this);
        edit->setMaxLength(kNumberChars);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        edit->setMinimumWidth(140);
        m_numbers[i] = edit;
        // The number is padded to two digits: index 0 gives "手机号码01：" and index 9 gives "手机号码10：".
        const QString label = QString::fromUtf8("手机号码%1：").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Two columns of five.
        const int row = i % 5;
        // Each number takes a label column and an edit column. Index 7, for example, lands in row
        // 2, with its label in column 2 and its edit in column 3.
        const int column = (i / 5) * 2;
        grid->addWidget(new QLabel(label, this), row, column);
        grid->addWidget(edit, row, column + 1);
    }

    m_register = new QPushButton(QString::fromUtf8("申请转移"), this);
    m_cancel = new QPushButton(QString::fromUtf8("注销转移"), this);
    m_exit = new QPushButton(QString::fromUtf8("退出"), this);
    m_register->setDefault(true);
    // The choice is stored before accept() so that Run can read it once exec() returns. Register
    // and cancel both accept and differ only in m_choice.
    connect(m_register, &QPushButton::clicked, this, [this] {
        m_choice = ForwardChoice::Register;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_choice = ForwardChoice::Cancel;
        accept();
    });
    // Exit rejects and leaves m_choice at its default, Exit.
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_register);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_numbers[0]->setFocus();
}

void CSettransfer::FillForm(ForwardForm& form) const {
    for (int i = 0; i < kForwardNumbers; ++i)
        form.numbers[i] = ToGbk(m_numbers[i]->text(), kNumberBytes);
}

ForwardChoice CSettransfer::Run(QWidget* parent, ForwardForm& form) {
    CSettransfer dialog(form, parent);
    // A rejected dialog, whether from 退出 or from closing the window, returns Exit and leaves the
    // form as it was.
    if (dialog.exec() != QDialog::Accepted) return ForwardChoice::Exit;
    dialog.FillForm(form);
    return dialog.Choice();
}

}  // namespace mervane
