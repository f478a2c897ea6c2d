#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet.h"

namespace mervane {

class Workbook;

// Reads a spreadsheet file: .xls (through FreeXL), .xlsx and .csv (GBK, or UTF-8 when it
// carries a BOM or decodes as UTF-8). An OLE2 or ZIP file is recognised by its first bytes
// whatever its name; any other file is read as comma-separated text when its name ends in
// ".csv" and refused otherwise (a web page saved as ".xls" is no workbook). Sheets are picked
// by name, and every cell is handed over as GBK text (see Sheet).
//
//   SheetReader reader;
//   if (!reader.Open(file)) return Fail(reader.Error());
//   std::optional<Sheet> sheet = reader.ReadSheet("Sheet1");
class SheetReader {
public:
    SheetReader();
    ~SheetReader();
    SheetReader(const SheetReader&) = delete;
    SheetReader& operator=(const SheetReader&) = delete;

    // False, with Error() set, when the file cannot be read as a workbook.
    bool Open(const std::filesystem::path& file);
    // The sheet names in workbook order (GBK). A .csv file holds one sheet, named after the
    // file without its extension, and ReadSheet gives it for any name asked.
    const std::vector<std::string>& SheetNames() const { return m_names; }
    // The sheet of that name (exact bytes first, else ignoring the case of ASCII letters), or
    // the first sheet when name is empty. Its first row is the header; rows after the last row
    // holding any text are dropped, empty rows between data rows are kept. Every row is as wide
    // as the header (the widest row, when a row is wider). nullopt, with Error() set, when there
    // is no such sheet or it cannot be read.
    std::optional<Sheet> ReadSheet(std::string_view name = {});
    // What went wrong last (GBK), for logs and the command line; the caller shows its own
    // message to the user.
    const std::string& Error() const { return m_error; }

private:
    std::unique_ptr<Workbook> m_book;
    std::vector<std::string> m_names;
    std::string m_error;
};

}  // namespace mervane
