#pragma once

#include <cstddef>
#include <string>

#include "sheets/sheet.h"

namespace mervane {

// The rows of one sheet that go into one worksheet of the file (a long sheet goes on in further
// worksheets), under the sheet's header.
struct SheetSlice {
    std::string name;  // GBK, checked
    const Sheet* sheet = nullptr;
    std::size_t firstRow = 0;
    std::size_t rowCount = 0;
};

}  // namespace mervane
