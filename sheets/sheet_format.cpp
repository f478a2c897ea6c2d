/*
 * Only the last extension counts: "a.csv.xlsx" is Xlsx, and a name like ".csv" has no extension in
 * std::filesystem, so it reads as Xls.
 */
#include "sheets/sheet_format.h"

#include "common/gbk.h"

namespace mervane {

SheetFormat FormatOfName(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    if (gbk::EqualsNoCaseAscii(extension, ".xlsx")) return SheetFormat::Xlsx;
    if (gbk::EqualsNoCaseAscii(extension, ".csv")) return SheetFormat::Csv;
    return SheetFormat::Xls;
}

}  // namespace mervane
