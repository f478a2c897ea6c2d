/*
 * A read-only table view over a ListControlModel, with full-row extended selection and fixed row
 * heights. In one direction, SyncFrom pushes the core's list, column widths, selection and scroll
 * target into the view while m_syncing suppresses the selection signal. In the other direction,
 * the user's selection, double clicks, right clicks and header clicks leave as signals, with rows
 * as plain indices. SyncSelection copies the core's per-row selected flags onto the selection
 * model: all rows on a reset, only the named rows otherwise.
 */
#include "gui/list_ctrl_view.h"

#include <QHeaderView>
#include <algorithm>

#include "gui/list_control_model.h"

namespace mervane {

ListCtrlView::ListCtrlView(QWidget* parent) : QTableView(parent) {
    m_model = new ListControlModel(this);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    // Fixed row heights: the view never measures 50,000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setSectionsClickable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Selection changes caused by SyncFrom itself are not echoed back, so the core only hears
    // selections the user made.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_syncing) return;
        std::vector<int> rows;
        for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
        // selectedRows() gives rows in selection order. Sorting gives the ascending order that
        // rowsSelected promises.
        std::sort(rows.begin(), rows.end());
        Q_EMIT rowsSelected(rows);
    });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT rowDoubleClicked(index.row()); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Q_EMIT contextMenuAt(rowAt(p.y())); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Q_EMIT columnClicked(column); });
}

void ListCtrlView::SyncFrom(const ListModel& list, const ListChange& change) {
    // The flag must be set before Apply, because a model reset also clears the selection and would
    // otherwise emit rowsSelected.
    m_syncing = true;
    const bool reset = m_model->Apply(list, change);
    // Widths come from the core when the columns change; a refill keeps what the user dragged.
    std::vector<std::string> titles;
    for (const ListColumn& column : list.columns) titles.push_back(column.title);
    // Widths are applied only after a reset whose column titles differ from the last ones set.
    // Refilling the same columns keeps the widths the user dragged, while a new set of columns
    // takes the core's widths.
    if (reset && titles != m_titles) {
        for (std::size_t c = 0; c < list.columns.size(); ++c)
            setColumnWidth(static_cast<int>(c), list.columns[c].width);
        m_titles = std::move(titles);
    }
    SyncSelection(list, change, reset);
    // A scroll target outside the rows the model reports is ignored, and -1 means no scroll.
    if (change.scrollTo >= 0 && change.scrollTo < m_model->rowCount())
        scrollTo(m_model->index(change.scrollTo, 0));
    m_syncing = false;
}

void ListCtrlView::SyncSelection(const ListModel& list, const ListChange& change, bool reset) {
    QItemSelectionModel* selection = selectionModel();
    // Bounded by both counts, so a core list shorter than the model is never indexed past its end.
    const int rows = std::min(m_model->rowCount(), static_cast<int>(list.rows.size()));
    const int last = m_model->columnCount() - 1;
    // With no columns there is no index to select, so selection is left alone.
    if (last < 0) return;
    auto range = [&](int first, int end) {
        return QItemSelectionRange(m_model->index(first, 0), m_model->index(end, last));
    };
    if (reset) {
        // Runs of selected rows, so that selecting all of 50,000 is one range.
        QItemSelection marks;
        // Rows 0, 1, 2 and 5 selected, for example, give the two ranges 0–2 and 5–5.
        // ClearAndSelect then replaces whatever was shown.
        for (int r = 0; r < rows; ++r) {
            if (!list.rows[r].selected) continue;
            int end = r;
            while (end + 1 < rows && list.rows[end + 1].selected) ++end;
            marks.append(range(r, end));
            r = end;
        }
        selection->select(marks, QItemSelectionModel::ClearAndSelect);
    } else {
        // Only rows whose shown state differs from the core's flag are touched, so unchanged rows
        // cost nothing.
        for (int r : change.rows) {
            if (r < 0 || r >= rows) continue;
            const bool shown = selection->isRowSelected(r, {});
            if (shown == list.rows[r].selected) continue;
            selection->select(QItemSelection(m_model->index(r, 0), m_model->index(r, last)),
                              list.rows[r].selected ? QItemSelectionModel::Select
                                                    : QItemSelectionModel::Deselect);
        }
    }
    // The caret follows the first selected row, as the keyboard expects.
    const QModelIndexList selected = selection->selectedRows();
    // The current index is moved, without changing the selection, only when it sits on an
    // unselected row.
    if (!selected.isEmpty() && !selection->isRowSelected(selection->currentIndex().row(), {}))
        selection->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
}

}  // namespace mervane
