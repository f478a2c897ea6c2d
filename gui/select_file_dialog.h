#pragma once

#include <QDialog>

#include "common/ui.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace mervane {

// The document chooser: the stored documents in a list, the name in an edit, and in open mode
// the two delete buttons. The core decides each button through the form's callbacks.
class CSelectFile : public QDialog {
    Q_OBJECT
public:
    static constexpr int kList = 1021;
    static constexpr int kNameEdit = 1022;
    static constexpr int kDelete = 1044;
    static constexpr int kDeleteAll = 1045;

    CSelectFile(SelectFileForm& form, QWidget* parent = nullptr);

    // Shows the dialog modally; true when OK closed it, with form.name the chosen name (GBK).
    static bool Run(QWidget* parent, SelectFileForm& form);

    void FillForm(SelectFileForm& form) const;

    QListWidget* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_name; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* DeleteAllButton() const { return m_deleteAll; }

private:
    void PressOk();
    void DeleteSelected();
    void DeleteEverything();

    SelectFileForm& m_form;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_deleteAll = nullptr;
};

}  // namespace mervane
