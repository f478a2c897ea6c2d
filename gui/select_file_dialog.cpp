/*
 * Builds the modal document chooser over a SelectFileForm held by reference. Names go into a
 * single-selection list, and a click copies a name into the edit. OK, Delete and Delete all first
 * ask the form's callbacks and change the dialog only when a callback agrees. In save mode the
 * edit is writable and the delete buttons are hidden; in open mode the name comes only from the
 * list. Run copies the edit back into form.name only after the dialog is accepted.
 */
#include "gui/select_file_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/text.h"

namespace mervane {

CSelectFile::CSelectFile(SelectFileForm& form, QWidget* parent) : QDialog(parent), m_form(form) {
    setWindowTitle(QString::fromUtf8(form.saveMode ? "保存文件" : "打开文件"));

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setViewMode(QListView::ListMode);
    for (const std::string& name : form.names) {
        auto* item = new QListWidgetItem(FromGbk(name), m_list);
        // The stored name starts selected if it is in the list; when the name appears more than
        // once, the last match wins.
        if (name == form.name) m_list->setCurrentItem(item);
    }
    m_name = new QLineEdit(FromGbk(form.name), this);
    m_name->setReadOnly(!form.saveMode);

    m_ok = new QPushButton(QString::fromUtf8(form.saveMode ? "保存" : "打开"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QString::fromUtf8("取消"), this);
    m_delete = new QPushButton(QString::fromUtf8("删除"), this);
    m_deleteAll = new QPushButton(QString::fromUtf8("删除所有"), this);
    m_delete->setVisible(!form.saveMode);
    m_deleteAll->setVisible(!form.saveMode);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QString::fromUtf8("输入文件名："), this));
    nameRow->addWidget(m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_delete);
    buttons->addWidget(m_deleteAll);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_name->setText(item->text()); });
    // A double click fills the edit and then goes through the same checks as OK.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_name->setText(item->text());
        PressOk();
    });
    connect(m_ok, &QPushButton::clicked, this, &CSelectFile::PressOk);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &CSelectFile::DeleteSelected);
    connect(m_deleteAll, &QPushButton::clicked, this, &CSelectFile::DeleteEverything);

    // Focus plus a full selection lets a typed name replace the preset one at once.
    m_name->setFocus();
    m_name->selectAll();
}

void CSelectFile::FillForm(SelectFileForm& form) const { form.name = ToGbk(m_name->text()); }

void CSelectFile::PressOk() {
    const std::string name = ToGbk(m_name->text());
    // The accept callback runs before the emptiness check and may refuse any name; a refusal keeps
    // the dialog open and returns focus to the edit. Without a callback, any non-empty name closes
    // the dialog.
    if (m_form.accept && !m_form.accept(name)) {
        m_name->setFocus();
        return;
    }
    if (name.empty()) return;
    accept();
}

void CSelectFile::DeleteSelected() {
    QListWidgetItem* item = m_list->currentItem();
    // The row is removed only when deleteOne reports success; with no selection or no callback
    // nothing happens.
    if (!item || !m_form.deleteOne || !m_form.deleteOne(ToGbk(item->text()))) return;
    delete item;
    m_name->clear();
}

void CSelectFile::DeleteEverything() {
    // An empty list never reaches deleteAll, and the list is cleared only on its success.
    if (m_list->count() == 0 || !m_form.deleteAll || !m_form.deleteAll()) return;
    m_list->clear();
    m_name->clear();
}

bool CSelectFile::Run(QWidget* parent, SelectFileForm& form) {
    CSelectFile dialog(form, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.FillForm(form);
    return true;
}

}  // namespace mervane
