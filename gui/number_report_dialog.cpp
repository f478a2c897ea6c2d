/*
 * Shows a number-list report in a fixed 640 x 480 dialog. Summary label/value pairs are laid out
 * four to a row in a scrolling area above a list-control table of the report's rows, with a single
 * close button underneath. The form's GBK strings are converted for display. Run centres the
 * dialog on the parent's window before showing it modally.
 */
#include "gui/number_report_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "gui/list_ctrl_view.h"
#include "gui/text.h"

namespace mervane {

namespace {

// The report opens over the 800 x 600 main window and must fit inside it however many
// provinces the list holds, so the summary runs in columns and scrolls.
constexpr int kWidth = 640;
// The summary area never grows taller than kSummaryHeight; longer summaries scroll vertically
// while the horizontal bar stays off.
constexpr int kHeight = 480;
constexpr int kSummaryColumns = 4;
constexpr int kSummaryHeight = 120;

}  // namespace

CNumberReport::CNumberReport(const NumberReportForm& form, QWidget* parent) : QDialog(parent) {
    setWindowTitle(FromGbk(form.title));
    setFixedSize(kWidth, kHeight);

    auto* summary = new QWidget;
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (std::size_t i = 0; i < form.summary.size(); ++i) {
        const auto& [label, value] = form.summary[i];
        // Label and value are joined with nothing in between, so any separator must already be
        // part of the label.
        auto* line = new QLabel(FromGbk(label) + FromGbk(value), summary);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Entry i goes to row i / 4, column i % 4; for example, entry 9 lands at row 2, column 1.
        grid->addWidget(line, int(i) / kSummaryColumns, int(i) % kSummaryColumns);
        m_summaryLines.push_back(line);
    }
    m_summary = new QScrollArea(this);
    m_summary->setWidget(summary);
    m_summary->setWidgetResizable(true);
    m_summary->setFrameShape(QFrame::NoFrame);
    m_summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes the summary's preferred height plus its frame, capped at 120. A summary
    // wanting 60 pixels gets 60, and the table below takes the remaining space because of its
    // stretch factor.
    m_summary->setFixedHeight(
        std::min(kSummaryHeight, summary->sizeHint().height() + 2 * m_summary->frameWidth()));

    // Every column starts at width 100, titled with the form's column text.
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
    if (parent) {
        QRect place(QPoint(), dialog.size());
        // Centres on the parent's top-level window rather than on the parent widget itself;
        // without a parent, Qt places the dialog.
        place.moveCenter(parent->window()->geometry().center());
        dialog.move(place.topLeft());
    }
    dialog.exec();
}

}  // namespace mervane
