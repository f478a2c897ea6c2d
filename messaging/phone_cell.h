#pragma once

#include <string>
#include <string_view>

// The number in a spreadsheet's phone column. A number cell may come as "13800138000.0" or, from
// a sheet that stores it as a floating-point number, as "1.3800138E10": both give the digits.
namespace mervane::phone_cell {

// Trimmed; a ".0" (any one character after a final ".") cut; a whole number written with an
// exponent or a zero fraction turned into its digits. Anything else as it stands.
std::string Digits(std::string_view cell);

}  // namespace mervane::phone_cell
