/*
 * Adapts the core's ListModel to Qt's table model without copying cells. Apply decides between a
 * full reset, when the list, its row count or its column count changed or the change says "whole",
 * and a dataChanged signal for each named row. data and headerData read the core's list on each
 * call, converting GBK cells and titles, and use the row and column counts stored by the last
 * Apply.
 */
#include "gui/list_control_model.h"

#include "gui/text.h"

namespace mervane {

bool ListControlModel::Apply(const ListModel& list, const ListChange& change) {
    const int rows = static_cast<int>(list.rows.size());
    const int columns = static_cast<int>(list.columns.size());
    // The counts are compared with those of the last Apply. A list that grew from 12 to 13 rows,
    // for example, resets even if the change names one row, since the view must learn the new row
    // count.
    if (change.whole || m_list != &list || rows != m_rows || columns != m_columns) {
        beginResetModel();
        m_list = &list;
        m_rows = rows;
        m_columns = columns;
        endResetModel();
        return true;
    }
    // Rows outside the known range are skipped. With no columns there is no index range to
    // announce, so nothing is emitted.
    for (int row : change.rows)
        if (row >= 0 && row < m_rows && m_columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
    return false;
}

int ListControlModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ListControlModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant ListControlModel::data(const QModelIndex& index, int role) const {
    if (!m_list || !index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    // Alignment is answered from the column alone, before the row check, so every cell of a column
    // shares its alignment.
    if (role == Qt::TextAlignmentRole && column < m_list->columns.size()) {
        switch (m_list->columns[column].align) {
            case ColumnAlign::Left: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            case ColumnAlign::Centre: return QVariant::fromValue(Qt::AlignCenter);
            case ColumnAlign::Right: return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole) return {};
    // The core may have fewer rows than the model still reports. A list cut from 12 rows to 10
    // before the next Apply, for example, reads rows 10 and 11 as empty.
    if (row >= m_list->rows.size()) return {};
    const std::vector<std::string>& cells = m_list->rows[row].cells;
    return column < cells.size() ? FromGbk(cells[column]) : QString();
}

QVariant ListControlModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_list) return {};
    const auto column = static_cast<std::size_t>(section);
    if (column >= m_list->columns.size()) return {};
    return FromGbk(m_list->columns[column].title);
}

}  // namespace mervane
