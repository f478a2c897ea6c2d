#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sheets/sheet_slice.h"

namespace mervane {

// The "Workbook" stream of an Excel 97-2003 file holding the slices, one worksheet each, every
// non-empty cell a text cell (LABELSST) formatted as text. nullopt, with error set, when a cell
// is longer than Excel's 32,767 characters, a slice has more than 65,535 rows or the header
// more than 256 columns.
std::optional<std::string> BuildBiff8Workbook(const std::vector<SheetSlice>& slices,
                                              std::string& error);

}  // namespace mervane
