#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// One worksheet as text: its name, the header row and the data rows below it. Every text is
// GBK. A number cell arrives as its digits ("13800138000"), a text cell as typed ("V1.0").
struct Sheet {
    std::string name;
    std::vector<std::string> columns;            // the header row (the column names)
    std::vector<std::vector<std::string>> rows;  // data rows, top to bottom

    // The first column whose name equals name, ignoring blanks around the header text and the
    // case of ASCII letters (as the column names of a query compare); -1 when there is none.
    int ColumnOf(std::string_view name) const;
    // The cell's text; empty for a row or column that does not exist (a missing column reads
    // as empty), so callers need no bounds checks.
    const std::string& Cell(std::size_t row, int column) const;
    // The cell under the named column; empty when the column or the row does not exist.
    const std::string& Cell(std::size_t row, std::string_view columnName) const;
};

}  // namespace mervane
