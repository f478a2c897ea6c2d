#pragma once

#include <QDialog>

#include "common/ui.h"

class QLineEdit;
class QPushButton;

namespace mervane {

// The proxy dialog: the address, port, user name and password through which the providers
// are reached.
class CSetProxy : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAddressEdit = 1090;
    static constexpr int kPortEdit = 1143;
    static constexpr int kUserEdit = 1095;
    static constexpr int kPasswordEdit = 1111;

    CSetProxy(const ProxyForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; true when confirmed, with the form filled as GBK.
    static bool Run(QWidget* parent, ProxyForm& form);

    void FillForm(ProxyForm& form) const;

    QLineEdit* AddressEdit() const { return m_address; }
    QLineEdit* PortEdit() const { return m_port; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLineEdit* m_address = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace mervane
