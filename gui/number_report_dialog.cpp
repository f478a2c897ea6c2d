#include "gui/number_report_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/list_ctrl_view.h"
#include "gui/text.h"

namespace mervane {

CNumberReport::CNumberReport(const NumberReportForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromGbk(form.title));
    resize(640, 480);

    QStringList lines;
    for (const auto& [label, value] : form.summary) lines << FromGbk(label) + FromGbk(value);
    m_summary = new QLabel(lines.join('\n'), this);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    for (const std::string& title : form.columns) m_rows.columns.push_back({title, 100});
    m_rows.rows.reserve(form.rows.size());
    for (const std::vector<std::string>& cells : form.rows) m_rows.rows.push_back({cells});
    m_table = new ListCtrlView(this);
    m_table->SyncFrom(m_rows, ListChange{true, {}, -1});

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close =
        buttons->addButton(QString::fromUtf8("关闭"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
}

void CNumberReport::Run(QWidget* parent, const NumberReportForm& form) {
    CNumberReport dialog(form, parent);
    dialog.exec();
}

}  // namespace mervane
