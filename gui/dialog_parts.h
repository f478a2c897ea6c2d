#pragma once

#include <QString>
#include <utility>
#include <vector>

class QDialog;
class QDialogButtonBox;
class QFont;
class QPixmap;
class QPushButton;
class QWidget;

namespace mervane {

// The "确认" / "取消" row of the small forms, wired to accept and reject.
QDialogButtonBox* ConfirmCancelButtons(QDialog* dialog, QPushButton** ok, QPushButton** cancel);

// Labelled fields above a button row, with the program's margins and spacing.
void LayOutForm(QDialog* dialog, const std::vector<std::pair<QString, QWidget*>>& rows,
                QWidget* buttons);

// The face of the notice and busy windows: their picture, or a plain panel without one, and
// one text at (16, 16), wrapped to the window's width.
void PaintNotice(QWidget& window, const QPixmap& background, const QFont& font,
                 const QString& text);

}  // namespace mervane
