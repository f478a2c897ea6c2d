/*
 * Edits the picture width, the picture height and the automatic-compression flag in a modal
 * dialog. Confirming runs Validate through the accept override, so the dialog closes by
 * confirmation only when both sides are between 50 and 400. Run then copies the edits back into
 * the form. The reset button restores 176 x 220 with compression on, without closing the dialog.
 */
#include "gui/picture_settings_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/dialog_parts.h"

namespace mervane {

namespace {
constexpr int kMinSide = 50;
constexpr int kMaxSide = 400;
constexpr int kDefaultWidth = 176;
constexpr int kDefaultHeight = 220;
}  // namespace

CSetPicture::CSetPicture(const PictureSettingsForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("设置图片大小"));
    m_width = new QLineEdit(QString::number(form.width), this);
    m_height = new QLineEdit(QString::number(form.height), this);
    for (QLineEdit* edit : {m_width, m_height}) {
        // Four characters are enough for the largest allowed side; the range itself is checked
        // only when confirming.
        edit->setMaxLength(4);
        edit->setMinimumWidth(80);
    }
    m_auto = new QCheckBox(QString::fromUtf8("自动压缩图像"), this);
    m_auto->setChecked(form.autoCompress);
    m_default = new QPushButton(QString::fromUtf8("恢复默认"), this);
    connect(m_default, &QPushButton::clicked, this, &CSetPicture::RestoreDefaults);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QString::fromUtf8("图片宽度（像素）："), this), 0, 0);
    grid->addWidget(m_width, 0, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("图片高度（像素）："), this), 1, 0);
    grid->addWidget(m_height, 1, 1);
    grid->addWidget(m_auto, 2, 0, 1, 2);

    QDialogButtonBox* buttons = ConfirmCancelButtons(this, &m_ok, &m_cancel);
    // A ResetRole button neither accepts nor rejects the dialog, so its click only runs
    // RestoreDefaults.
    buttons->addButton(m_default, QDialogButtonBox::ResetRole);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CSetPicture::RestoreDefaults() {
    m_width->setText(QString::number(kDefaultWidth));
    m_height->setText(QString::number(kDefaultHeight));
    m_auto->setChecked(true);
}

bool CSetPicture::Validate() {
    for (QLineEdit* edit : {m_width, m_height}) {
        bool number = false;
        // Surrounding spaces are ignored. Text such as 12px or 3.5 is not an integer and fails, as
        // do 0 and 401.
        const int value = edit->text().trimmed().toInt(&number);
        if (!number || value < kMinSide || value > kMaxSide) {
            QMessageBox::warning(this, QStringLiteral("Zorvant-Mervane"),
                                 QString::fromUtf8("请输入一个在 %1 和 %2 之间的整数。")
                                     .arg(kMinSide)
                                     .arg(kMaxSide));
            // The first failing edit gets focus with its text selected; the height is not checked
            // until the width passes.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void CSetPicture::accept() {
    // Overrides accept so that a failed check keeps the dialog open with the user's entries
    // intact.
    if (Validate()) QDialog::accept();
}

void CSetPicture::FillForm(PictureSettingsForm& form) const {
    // Reads without checking again, relying on accept having validated; Run calls this only after
    // exec returns Accepted.
    form.width = m_width->text().trimmed().toInt();
    form.height = m_height->text().trimmed().toInt();
    form.autoCompress = m_auto->isChecked();
}

bool CSetPicture::Run(QWidget* parent, PictureSettingsForm& form) {
    CSetPicture dialog(form, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
