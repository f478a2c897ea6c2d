#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "addressbook/card_list.h"
#include "shell/controls.h"

namespace mervane {

// The card list control as the mirror of the current group's CardList: its 17 columns, whole
// refills after loads, sorts and removals, and row-by-row updates after edits, so that a group
// of 50,000 cards is not refilled for one card. The selection lives in the control.
class CardListView {
public:
    CardListView(ControlSet& controls, int id) : m_controls(controls), m_id(id) {}

    void SetColumns();
    void Refill(const CardList& cards);
    // Updates the rows whose texts differ from the cards (a refill when the counts differ).
    void Refresh(const CardList& cards);

    std::size_t RowCount() const;
    std::vector<std::size_t> SelectedRows() const;
    void SelectOnly(std::size_t row);
    void SelectAll();
    void ScrollTo(std::size_t row) { m_controls.ScrollListTo(m_id, static_cast<int>(row)); }

    // The row a new card starts as, until the editor returns; then Refresh or DropLast.
    void AppendPlaceholder(const std::string& name);
    void DropLast();

private:
    static std::vector<std::string> CellsOf(const CardList& cards, std::size_t row);

    ControlSet& m_controls;
    int m_id;
};

}  // namespace mervane
