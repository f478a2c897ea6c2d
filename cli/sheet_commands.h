#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "sheet": spreadsheet files as the program reads them (.xls, .xlsx, .csv).
CommandFamily SheetFamily();

}  // namespace mervane::cli
