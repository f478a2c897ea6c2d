#pragma once

#include <QAbstractTableModel>

#include "shell/controls.h"

namespace mervane {

// A report-style list of the core shown to a view without copying it: the cells are read from
// the core's ListModel when the view paints them. The model is told what changed (the whole
// list, or some rows in place), so one edited row never resets a list of 50,000.
class ListControlModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListControlModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The core's list may change between two calls; rows and columns the view knows are those
    // of the last Apply, and cells the core no longer has read as empty. True when the model
    // was reset, false when only the named rows were announced.
    bool Apply(const ListModel& list, const ListChange& change);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const ListModel* m_list = nullptr;
    int m_rows = 0;
    int m_columns = 0;
};

}  // namespace mervane
