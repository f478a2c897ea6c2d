#pragma once

#include <QDialog>

#include "common/ui.h"

class QLabel;
class QLineEdit;
class QMovie;
class QPlainTextEdit;
class QPushButton;

namespace mervane {

// The material dialog: a material's picture (a GIF animates), its title and its text.
class CEditMMSStorage : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPicture = 1079;
    static constexpr int kTitleEdit = 1083;
    static constexpr int kTextEdit = 1084;
    static constexpr int kInfo = 1085;

    CEditMMSStorage(const MaterialForm& form, QWidget* parent = nullptr);
    ~CEditMMSStorage() override;

    // Shows the dialog modally; true when saved, with title and text filled as GBK.
    static bool Run(QWidget* parent, MaterialForm& form);

    void FillForm(MaterialForm& form) const;

    QLineEdit* TitleEdit() const { return m_title; }
    QPlainTextEdit* TextEdit() const { return m_text; }
    QLabel* Info() const { return m_info; }
    QPushButton* OkButton() const { return m_ok; }

private:
    void ShowInfo();

    MaterialForm m_form;
    QLabel* m_picture = nullptr;
    QMovie* m_movie = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
