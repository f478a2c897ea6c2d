#pragma once

#include <string>
#include <vector>

#include "sheets/sheet_slice.h"

namespace mervane {

// The slices as one comma-separated table in GBK with CR LF line ends: the first slice's header,
// then every slice's rows. A field holding a comma, a quote, CR or LF is quoted, its quotes
// doubled.
std::string EncodeCsv(const std::vector<SheetSlice>& slices);

}  // namespace mervane
