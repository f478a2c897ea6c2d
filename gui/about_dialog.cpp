/*
 * Builds a fixed-size modal about box. It shows the program name in a large bold font, the version
 * string compiled in through a macro, a wrapped description and a single default button that
 * accepts the dialog.
 */
#include "gui/about_dialog.h"

#include <mervane_version.h>

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mervane {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("关于 Zorvant-Mervane"));

    auto* name = new QLabel(QStringLiteral("Zorvant-Mervane"), this);
    QFont big = name->font();
    big.setPixelSize(22);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(
        QString::fromUtf8("版本 %1").arg(QString::fromUtf8(MERVANE_PRODUCT_VERSION)), this);
    auto* description = new QLabel(
        QString::fromUtf8("企业彩信手机报与短信群发客户端：编辑彩信与短信，通过服务商账号"
                          "批量发送，管理通讯录、短语库与素材库，记录收发信息。"),
        this);
    description->setWordWrap(true);
    // Word wrap with a fixed width of 320 pixels is what sets the dialog's width, so the
    // description breaks into lines instead of widening the window.
    description->setFixedWidth(320);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(description);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The dialog lives on the stack and blocks until closed; the exec result is ignored since the box
// has only one button.
void CAboutDlg::Run(QWidget* parent) {
    CAboutDlg dialog(parent);
    dialog.exec();
}

}  // namespace mervane
