#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/page_layout.h"
#include "shell/tree_model.h"

namespace mervane {

struct ListColumn {
    std::string title;  // GBK
    int width = 80;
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

    ListModel& List(int id) { return Edit(id).list; }
    TreeModel& Tree(int id) { return Edit(id).tree; }

    // From the window: the user's own changes.
    void InputText(int id, std::string text) { m_controls.at(id).text = std::move(text); }
    void InputCheck(int id, int check) { m_controls.at(id).check = check; }
    void InputComboSelection(int id, int index) { m_controls.at(id).curSel = index; }
    void InputListSelection(int id, const std::vector<int>& rows);
    void InputVisible(int id, bool visible) { m_controls.at(id).visible = visible; }

    std::set<int> TakeDirty();
    const std::map<int, ControlState>& All() const { return m_controls; }

private:
    std::map<int, ControlState> m_controls;
    std::set<int> m_dirty;
};

}  // namespace mervane
