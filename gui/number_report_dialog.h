#pragma once

#include <vector>

#include <QDialog>

#include "common/ui.h"
#include "shell/controls.h"

class QLabel;
class QScrollArea;

namespace mervane {

class ListCtrlView;

// The clean-up report of a number list: the summary lines above the table of the numbers worth
// a look. The table is a list control, so a report of 50,000 rows opens at once.
class CNumberReport : public QDialog {
    Q_OBJECT
public:
    CNumberReport(const NumberReportForm& form, QWidget* parent = nullptr);

    static void Run(QWidget* parent, const NumberReportForm& form);

    // The summary's area (in columns, scrolling when long) and its label per summary entry.
    QScrollArea* Summary() const { return m_summary; }
    const std::vector<QLabel*>& SummaryLines() const { return m_summaryLines; }
    ListCtrlView* Table() const { return m_table; }

private:
    ListModel m_rows;
    QScrollArea* m_summary = nullptr;
    std::vector<QLabel*> m_summaryLines;
    ListCtrlView* m_table = nullptr;
};

}  // namespace mervane
