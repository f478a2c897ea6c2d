#pragma once

#include <QDialog>

#include "common/ui.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace mervane {

// The picture settings dialog: the largest picture size and whether pictures are scaled
// automatically. Each side takes a whole number from 50 to 400.
class CSetPicture : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidthEdit = 1040;
    static constexpr int kHeightEdit = 1041;
    static constexpr int kDefaultButton = 1042;
    static constexpr int kAutoCheck = 1043;

    explicit CSetPicture(const PictureSettingsForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; true when confirmed with values in range, the form filled.
    static bool Run(QWidget* parent, PictureSettingsForm& form);

    void FillForm(PictureSettingsForm& form) const;
    // Both sides in range; otherwise the range message is shown and the edit takes the focus.
    bool Validate();

    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QCheckBox* AutoCheck() const { return m_auto; }
    QPushButton* DefaultButton() const { return m_default; }
    QPushButton* OkButton() const { return m_ok; }

    void accept() override;

private:
    void RestoreDefaults();

    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_auto = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
