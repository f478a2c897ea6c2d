#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sheets/sheet_slice.h"

namespace mervane {

// The slices as an .xlsx workbook (libxlsxwriter), one worksheet each, every non-empty cell a
// text cell formatted as text. libxlsxwriter writes to a file, so the workbook is built in a
// scratch file in folder and read back. nullopt, with error set, on failure.
std::optional<std::string> EncodeXlsx(const std::vector<SheetSlice>& slices,
                                      const std::filesystem::path& folder, std::string& error);

}  // namespace mervane
