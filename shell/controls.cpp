/*
 * Keeps the core's state of a window's controls and records what the window must mirror: setters
 * mark ids dirty, list edits also note changed rows or a scroll target, and the window drains both
 * through TakeDirty and TakeListChange.
 */
#include "shell/controls.h"

#include <utility>

namespace mervane {

std::vector<int> ListModel::SelectedRows() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].selected) out.push_back(static_cast<int>(i));
    return out;
}

ControlState& ControlSet::Add(int id, ControlKind kind, Rect rect) {
    // operator[] keeps the existing state when the id is already present, so adding it again
    // replaces only id, kind and rect.
    ControlState& c = m_controls[id];
    c.id = id;
    c.kind = kind;
    c.rect = rect;
    m_dirty.insert(id);
    return c;
}

ControlState& ControlSet::Edit(int id) {
    // at() throws std::out_of_range for an id that was never added.
    ControlState& c = m_controls.at(id);
    m_dirty.insert(id);
    return c;
}

void ControlSet::SetText(int id, std::string text) { Edit(id).text = std::move(text); }
void ControlSet::Show(int id, bool visible) { Edit(id).visible = visible; }
void ControlSet::Enable(int id, bool enabled) { Edit(id).enabled = enabled; }
void ControlSet::SetCheck(int id, int check) { Edit(id).check = check; }

void ControlSet::InputListSelection(int id, const std::vector<int>& rows) {
    ListModel& list = m_controls.at(id).list;
    for (ListRow& r : list.rows) r.selected = false;
    // Rows outside the list are ignored, and the control is not marked dirty.
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(list.rows.size())) list.rows[r].selected = true;
}

std::set<int> ControlSet::TakeDirty() { return std::exchange(m_dirty, {}); }

ListRow& ControlSet::EditListRow(int id, int row) {
    // at() throws for a row outside the list before the row is recorded as changed.
    ListRow& r = Edit(id).list.rows.at(row);
    m_listChanges[id].rows.insert(row);
    return r;
}

void ControlSet::ScrollListTo(int id, int row) {
    // Marking the list dirty makes the window take the scroll target along with the dirty ids.
    Edit(id);
    m_listChanges[id].scrollTo = row;
}

ListChange ControlSet::TakeListChange(int id) {
    auto it = m_listChanges.find(id);
    // With no entry, the result is a default change: not whole, no rows, scrollTo -1.
    if (it == m_listChanges.end()) return {};
    ListChange change = std::move(it->second);
    m_listChanges.erase(it);
    return change;
}

}  // namespace mervane
