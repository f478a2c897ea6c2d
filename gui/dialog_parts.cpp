/*
 * Shared pieces of the small dialogs: a confirm/cancel button box wired to the dialog's accept and
 * reject, a form layout of labelled rows above those buttons, and the painting of the notice
 * windows' face.
 */
#include "gui/dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mervane {

QDialogButtonBox* ConfirmCancelButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel) {
    // Both buttons are handed back through the out-parameters, and ok is made the default so Enter
    // confirms.
    auto* buttons = new QDialogButtonBox(dialog);
    *ok = buttons->addButton(QString::fromUtf8("确认"), QDialogButtonBox::AcceptRole);
    *cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    (*ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void LayOutForm(QDialog* dialog, const std::vector<std::pair<QString, QWidget*>>& rows,
                QWidget* buttons) {
    auto* fields = new QFormLayout;
    for (const auto& [label, field] : rows) fields->addRow(label, field);
    // Constructing the layout with the dialog installs it as the dialog's layout, so each dialog
    // takes only one call of LayOutForm.
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(buttons);
}

void PaintNotice(QWidget& window, const QPixmap& background, const QFont& font,
                 const QString& text) {
    QPainter painter(&window);
    if (background.isNull()) {
        painter.fillRect(window.rect(), QColor(0xF4, 0xF6, 0xF8));
        painter.setPen(QColor(0xA0, 0xA8, 0xB0));
        painter.drawRect(window.rect().adjusted(0, 0, -1, -1));
    } else {
        // The picture is drawn at its own size from the top-left corner, not scaled to the window.
        painter.drawPixmap(0, 0, background);
    }
    painter.setFont(font);
    // Example: a 300 x 120 window gives the text a rect at (16, 16) of 268 x 104, with margins at
    // the left, right and top but none at the bottom.
    painter.setPen(Qt::black);
    // A text longer than the window wraps (between any two Chinese characters) instead of
    // running off its right edge.
    painter.drawText(QRect(16, 16, window.width() - 32, window.height() - 16),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

}  // namespace mervane
