/*
 * Mirrors a CardList into the list control's model. SetColumns lays out the 17 columns, and Refill
 * rebuilds every row with its index as item data. Refresh rewrites only the rows whose cells
 * differ, as long as the row count matches. The selection helpers edit the model's selected flags
 * directly, and AppendPlaceholder adds a row that holds only a name, with no card behind it.
 */
#include "addressbook/card_list_view.h"

namespace mervane {

namespace {
// Widths of the 15 fields, the status and the ordinal; the region fits "安徽省马鞍山市".
constexpr int kWidths[CardList::kColumns] = {80,  96,  40, 60, 70, 112, 60, 60, 80,
                                             120, 150, 90, 90, 56, 120, 48, 48};
}  // namespace

void CardListView::SetColumns() {
    ListModel& list = m_controls.List(m_id);
    list.columns.clear();
    // Field titles come from kCardFieldTitles in field order, followed by the two columns CardList
    // adds.
    for (std::size_t c = 0; c < kCardFields; ++c)
        list.columns.push_back({kCardFieldTitles[c], kWidths[c]});
    list.columns.push_back({"状态", kWidths[CardList::kStatusColumn]});
    list.columns.push_back({"编号", kWidths[CardList::kOrdinalColumn]});
}

std::vector<std::string> CardListView::CellsOf(const CardList& cards, std::size_t row) {
    std::vector<std::string> cells(CardList::kColumns);
    for (std::size_t c = 0; c < CardList::kColumns; ++c) cells[c] = cards.Column(row, c);
    return cells;
}

void CardListView::Refill(const CardList& cards) {
    ListModel& list = m_controls.List(m_id);
    list.rows.clear();
    list.rows.reserve(cards.Size());
    for (std::size_t r = 0; r < cards.Size(); ++r)
        list.rows.push_back({CellsOf(cards, r), static_cast<std::int64_t>(r)});
}

void CardListView::Refresh(const CardList& cards) {
    const ListModel& shown = m_controls.Get(m_id).list;
    // A changed row count, from adding or removing, falls back to a full refill; otherwise
    // unchanged rows are not touched.
    if (shown.rows.size() != cards.Size()) {
        Refill(cards);
        return;
    }
    for (std::size_t r = 0; r < cards.Size(); ++r) {
        std::vector<std::string> cells = CellsOf(cards, r);
        // Comparing the cells first limits EditListRow calls to rows that really changed.
        if (shown.rows[r].cells != cells)
            m_controls.EditListRow(m_id, static_cast<int>(r)).cells = std::move(cells);
    }
}

std::size_t CardListView::RowCount() const { return m_controls.Get(m_id).list.rows.size(); }

std::vector<std::size_t> CardListView::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (int r : m_controls.Get(m_id).list.SelectedRows())
        rows.push_back(static_cast<std::size_t>(r));
    return rows;
}

void CardListView::SelectOnly(std::size_t row) {
    // Deselects every other selected row, then selects row only when it is in range, so an
    // out-of-range row leaves nothing selected.
    for (std::size_t r : SelectedRows())
        if (r != row) m_controls.EditListRow(m_id, static_cast<int>(r)).selected = false;
    if (row < RowCount()) m_controls.EditListRow(m_id, static_cast<int>(row)).selected = true;
}

void CardListView::SelectAll() {
    for (ListRow& row : m_controls.List(m_id).rows) row.selected = true;
}

void CardListView::AppendPlaceholder(const std::string& name) {
    ListModel& list = m_controls.List(m_id);
    for (ListRow& row : list.rows) row.selected = false;
    std::vector<std::string> cells(CardList::kColumns);
    cells[0] = name;
    // Every other row was deselected first, and the item data is the index the new row takes.
    list.rows.push_back({std::move(cells), static_cast<std::int64_t>(list.rows.size()), true});
    ScrollTo(list.rows.size() - 1);
}

void CardListView::DropLast() {
    ListModel& list = m_controls.List(m_id);
    // On an empty list this does nothing; otherwise it removes the model's last row, whatever that
    // row holds.
    if (!list.rows.empty()) list.rows.pop_back();
}

}  // namespace mervane
