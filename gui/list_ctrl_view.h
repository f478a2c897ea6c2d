#pragma once

#include <QTableView>
#include <string>
#include <vector>

#include "shell/controls.h"

namespace mervane {

class ListControlModel;

// The report-style list control: full-row selection, grid lines, several rows selectable. It
// shows the core's ListModel through a ListControlModel and turns the user's gestures into
// signals; the selection it shows is the core's.
class ListCtrlView : public QTableView {
    Q_OBJECT
public:
    explicit ListCtrlView(QWidget* parent = nullptr);

    // Mirrors the list: the whole of it, or only the rows the change names. Emits nothing.
    void SyncFrom(const ListModel& list, const ListChange& change);
    ListControlModel* Model() const { return m_model; }

Q_SIGNALS:
    // The user changed the selection: the selected rows in ascending order.
    void rowsSelected(std::vector<int> rows);
    void rowDoubleClicked(int row);
    // A right click: the row under the pointer, -1 for none.
    void contextMenuAt(int row);
    void columnClicked(int column);

private:
    void SyncSelection(const ListModel& list, const ListChange& change, bool reset);

    ListControlModel* m_model = nullptr;
    std::vector<std::string> m_titles;  // the columns whose widths were set
    bool m_syncing = false;
};

}  // namespace mervane
