// Any bytes handed to the .xlsx reader (from memory, through libzip and pugixml) are refused or
// read sheet by sheet without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sheets/xlsx_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto book =
        mervane::XlsxBook::FromBytes(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!book) return 0;
    for (std::size_t i = 0; i < book->SheetNames().size(); ++i) {
        mervane::CellGrid grid;
        book->ReadGrid(i, grid, error);
    }
    return 0;
}
