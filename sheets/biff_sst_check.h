#pragma once

#include <string_view>

namespace mervane {

// True when the shared string table of a BIFF8 workbook stream (SST and its CONTINUE records)
// holds every string it announces, each within its records. FreeXL reads strings as far as
// their lengths say, so a table that promises more than it holds is refused before FreeXL sees
// it. A stream without an SST is sound here.
bool BiffSstIsSound(std::string_view workbookStream);

}  // namespace mervane
