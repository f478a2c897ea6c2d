// A comma-separated file of any content parses without crashing; an ASCII table written back
// by our .csv writer parses to the same cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sheets/csv_book.h"
#include "sheets/csv_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    mervane::CsvBook book(bytes, "in");
    mervane::CellGrid grid;
    std::string error;
    if (!book.ReadGrid(0, grid, error)) std::abort();
    if (grid.empty()) return 0;
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] >= 0x80) return 0;  // re-reading decides the charset anew; ASCII stays put

    mervane::Sheet sheet;
    sheet.name = "in";
    sheet.columns = grid.front();
    sheet.rows.assign(grid.begin() + 1, grid.end());
    mervane::CsvBook again(mervane::EncodeCsv({{"in", &sheet, 0, sheet.rows.size()}}), "in");
    mervane::CellGrid back;
    if (!again.ReadGrid(0, back, error) || back != grid) std::abort();
    return 0;
}
