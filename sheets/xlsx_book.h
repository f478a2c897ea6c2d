#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sheets/workbook.h"

typedef struct zip zip_t;

namespace mervane {

// An Office Open XML workbook (.xlsx) read from memory with libzip and pugixml: the sheet list
// of xl/workbook.xml, the shared strings, and each worksheet's cells. Number cells with a date
// or time format come out as dates, as the .xls reader gives them.
class XlsxBook : public Workbook {
public:
    // nullptr, with error set, when the bytes are not an .xlsx workbook.
    static std::unique_ptr<XlsxBook> FromBytes(std::string bytes, std::string& error);
    ~XlsxBook() override;

    std::vector<std::string> SheetNames() const override;
    bool ReadGrid(std::size_t index, CellGrid& grid, std::string& error) override;

private:
    struct SheetEntry {
        std::string name;  // GBK
        std::string part;  // zip entry name, "xl/worksheets/sheet1.xml"
    };

    XlsxBook() = default;
    bool ReadEntry(const std::string& name, std::string& content, std::string& error) const;
    bool LoadSheetList(std::string& error);
    bool LoadSharedStrings(std::string& error);
    void LoadStyles();

    std::string m_bytes;  // the zip source reads from here
    zip_t* m_zip = nullptr;
    std::vector<SheetEntry> m_sheets;
    bool m_date1904 = false;
    bool m_loaded = false;               // shared strings and styles read
    std::vector<std::string> m_strings;  // shared strings, UTF-8
    std::vector<bool> m_dateStyles;      // by cell style index: shows a date or time
};

}  // namespace mervane
