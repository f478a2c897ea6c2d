#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mervane {

// The cells of one worksheet, top row first, each row as long as its last cell; GBK texts.
using CellGrid = std::vector<std::vector<std::string>>;

// A workbook opened for reading, whatever its format (.xls, .xlsx, .csv).
class Workbook {
public:
    virtual ~Workbook() = default;
    // Sheet names in workbook order (GBK).
    virtual std::vector<std::string> SheetNames() const = 0;
    // The cells of sheet index; false with error set (GBK) when the sheet cannot be read.
    virtual bool ReadGrid(std::size_t index, CellGrid& grid, std::string& error) = 0;
    // A .csv file is one nameless table: it answers to whatever sheet name is asked.
    virtual bool AnswersToAnyName() const { return false; }
};

}  // namespace mervane
