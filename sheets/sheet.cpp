/*
 * Finds columns by trimmed name, ignoring ASCII case, and reads cells, with every row or column
 * out of range giving one shared empty string.
 */
#include "sheets/sheet.h"

#include "common/gbk.h"

namespace mervane {

namespace {
// A static empty string, so the returned reference stays valid after the call.
const std::string kEmpty;
}

int Sheet::ColumnOf(std::string_view wanted) const {
    wanted = gbk::Trim(wanted);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (gbk::EqualsNoCaseAscii(gbk::Trim(columns[i]), wanted)) return static_cast<int>(i);
    return -1;
}

const std::string& Sheet::Cell(std::size_t row, int column) const {
    if (row >= rows.size() || column < 0) return kEmpty;
    const auto& cells = rows[row];
    auto index = static_cast<std::size_t>(column);
    return index < cells.size() ? cells[index] : kEmpty;
}

const std::string& Sheet::Cell(std::size_t row, std::string_view columnName) const {
    return Cell(row, ColumnOf(columnName));
}

}  // namespace mervane
