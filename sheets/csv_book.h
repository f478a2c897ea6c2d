#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sheets/workbook.h"

namespace mervane {

// A comma-separated file as a one-sheet workbook. Fields may be quoted ("" inside quotes is
// one quote, and quoted fields may hold commas and line breaks); lines end in CR LF or LF. The
// text is UTF-8 when it starts with a BOM or decodes as UTF-8, GBK otherwise.
class CsvBook : public Workbook {
public:
    CsvBook(std::string bytes, std::string sheetName);

    std::vector<std::string> SheetNames() const override { return {m_name}; }
    bool ReadGrid(std::size_t index, CellGrid& grid, std::string& error) override;
    bool AnswersToAnyName() const override { return true; }

private:
    std::string m_text;  // GBK
    std::string m_name;
};

}  // namespace mervane
