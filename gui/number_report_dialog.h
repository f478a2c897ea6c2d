#pragma once

#include <QDialog>

#include "common/ui.h"
#include "shell/controls.h"

class QLabel;

namespace mervane {

class ListCtrlView;

// The clean-up report of a number list: the summary lines above the table of the numbers worth
// a look. The table is a list control, so a report of 50,000 rows opens at once.
class CNumberReport : public QDialog {
    Q_OBJECT
public:
    CNumberReport(const NumberReportForm& form, QWidget* parent = nullptr);

    static void Run(QWidget* parent, const NumberReportForm& form);

    QLabel* Summary() const { return m_summary; }
    ListCtrlView* Table() const { return m_table; }

private:
    ListModel m_rows;
    QLabel* m_summary = nullptr;
    ListCtrlView* m_table = nullptr;
};

}  // namespace mervane
