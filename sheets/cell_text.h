#pragma once

#include <string>

namespace mervane {

// A number cell as text: a whole number gives its digits (13800138000, never 1.38e+10 and
// never "13800138000.0"), any other the shortest text that reads back as the same value.
std::string NumberCellText(double value);

// A number cell shown with a date or time format, as the .xls reader hands such cells over:
// "YYYY-MM-DD" for whole days, "HH:MM:SS" for a time of day below one day, "YYYY-MM-DD HH:MM:SS"
// otherwise. serial counts days from the workbook's epoch (1900, with its phantom 29 February,
// or 1904). Out of range values come back as plain numbers.
std::string DateCellText(double serial, bool date1904);

}  // namespace mervane
