#pragma once

#include <filesystem>

namespace mervane {

// The workbook formats this program reads and writes.
enum class SheetFormat {
    Xls,   // Excel 97-2003 (BIFF8 in an OLE2 compound file)
    Xlsx,  // Office Open XML
    Csv,   // comma-separated text: written GBK with CR LF
};

// The format a file name asks for: ".xlsx" and ".csv" (any case) name theirs; every other name,
// ".xls" or none, is an Excel 97-2003 workbook.
SheetFormat FormatOfName(const std::filesystem::path& file);

}  // namespace mervane
