#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/page_layout.h"
#include "shell/tree_model.h"

namespace mervane {

// How a column places its texts.
enum class ColumnAlign { Left, Centre, Right };

struct ListColumn {
    std::string title;  // GBK
    int width = 80;
    ColumnAlign align = ColumnAlign::Left;
};

struct ListRow {
    std::vector<std::string> cells;  // GBK
    std::int64_t data = 0;
    bool selected = false;
};

// A report-style list: columns, rows with their item data, selected rows.
struct ListModel {
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    std::vector<int> SelectedRows() const;
};

// What changed in a list since the window last mirrored it. A list of 50,000 cards must not be
// refilled for one edited row: rows changed in place are named; anything else (rows added,
// removed or reordered, columns) is a change of the whole list.
struct ListChange {
    bool whole = false;
    std::set<int> rows;
    int scrollTo = -1;  // a row to bring into view, -1 none
};

// The state of one native control, kept by the core; the window mirrors it.
struct ControlState {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    Rect rect;
    bool visible = false;
    bool enabled = true;
    bool readOnly = false;
    std::string text;  // GBK: edit text, caption, date-time as 14 digits
    int check = 0;     // check boxes and radios
    int selStart = 0, selEnd = 0;
    std::size_t maxChars = 0;        // 0: no limit
    std::vector<std::string> items;  // combo items
    int curSel = -1;                 // combo selection
    int rangeMin = 0, rangeMax = 100, pos = 0;  // up-down
    int buddy = 0;                              // up-down's edit
    std::string format;                         // date-time display format
    ListModel list;
    TreeModel tree;
};

// The native controls of a window, keyed by control id. Every change made through the mutable
// accessors marks the control dirty; the window takes the dirty ids and mirrors those controls.
// Changes that come from the window itself (the user typed, clicked) go through the Input*
// calls, which do not mark the control dirty.
class ControlSet {
public:
    ControlState& Add(int id, ControlKind kind, Rect rect = {});
    bool Has(int id) const { return m_controls.count(id) != 0; }

    const ControlState& Get(int id) const { return m_controls.at(id); }
    // Mutable access marks the control dirty.
    ControlState& Edit(int id);

    const std::string& Text(int id) const { return Get(id).text; }
    void SetText(int id, std::string text);
    void Show(int id, bool visible);
    void Enable(int id, bool enabled);
    void SetCheck(int id, int check);
    int Check(int id) const { return Get(id).check; }
    bool Visible(int id) const { return Get(id).visible; }

    // Any change made through List() counts as a change of the whole list.
    ListModel& List(int id) {
        m_listChanges[id].whole = true;
        return Edit(id).list;
    }
    TreeModel& Tree(int id) { return Edit(id).tree; }

    // From the window: the user's own changes.
    void InputText(int id, std::string text) { m_controls.at(id).text = std::move(text); }
    void InputCheck(int id, int check) { m_controls.at(id).check = check; }
    void InputComboSelection(int id, int index) { m_controls.at(id).curSel = index; }
    void InputListSelection(int id, const std::vector<int>& rows);
    void InputVisible(int id, bool visible) { m_controls.at(id).visible = visible; }
    // Caret and selection of an edit, as GBK byte offsets into its text.
    void InputSelection(int id, int start, int end) {
        m_controls.at(id).selStart = start;
        m_controls.at(id).selEnd = end;
    }

    std::set<int> TakeDirty();
    const std::map<int, ControlState>& All() const { return m_controls; }

    // One row of a list changed in place (cells, data, selected): the window updates that row
    // only.
    ListRow& EditListRow(int id, int row);
    // Brings a row of a list into view.
    void ScrollListTo(int id, int row);
    // What changed in a list since the last call; the window takes it with the dirty ids.
    ListChange TakeListChange(int id);

private:
    std::map<int, ControlState> m_controls;
    std::set<int> m_dirty;
    std::map<int, ListChange> m_listChanges;
};

}  // namespace mervane
