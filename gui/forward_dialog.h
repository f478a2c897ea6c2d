#pragma once

#include <QDialog>
#include <array>

#include "common/ui.h"

class QLineEdit;
class QPushButton;

namespace mervane {

// The reply-forwarding dialog: ten mobile numbers and the three buttons that close it.
class CSettransfer : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFirstNumberEdit = 1090;  // to 1099
    static constexpr int kRegisterButton = 1;
    static constexpr int kCancelButton = 1148;
    static constexpr int kExitButton = 2;

    CSettransfer(const ForwardForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; the button that closed it, with the form filled as GBK.
    static ForwardChoice Run(QWidget* parent, ForwardForm& form);

    void FillForm(ForwardForm& form) const;
    ForwardChoice Choice() const { return m_choice; }

    QLineEdit* NumberEdit(int i) const { return m_numbers.at(i); }
    QPushButton* RegisterButton() const { return m_register; }
    QPushButton* CancelButton() const { return m_cancel; }
    QPushButton* ExitButton() const { return m_exit; }

private:
    std::array<QLineEdit*, kForwardNumbers> m_numbers{};
    QPushButton* m_register = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_exit = nullptr;
    ForwardChoice m_choice = ForwardChoice::Exit;
};

}  // namespace mervane
