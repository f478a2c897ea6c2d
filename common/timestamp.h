#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Time stamps of 14 digits "YYYYMMDDHHMMSS" in local time, as records, file names and send
// times carry them.
namespace mervane::timestamp {

// The current local time as 14 digits.
std::string Now14();
// A moment as 14 digits of local time.
std::string Format14(std::time_t t);
// A broken-down time as 14 digits (fields taken as they are, no normalisation).
std::string Format14(const std::tm& tm);

// Reads 14 digits back: exactly 14 ASCII digits forming a real date (leap years counted) and a
// time of day with seconds 0-59; anything else gives nullopt. tm_isdst is -1 (unknown).
std::optional<std::tm> Parse14(std::string_view text);
// Parse14, then the local time it names as time_t.
std::optional<std::time_t> ToTimeT(std::string_view text);

// "YYYYMMDDHHMMSS" -> "YYYY-MM-DD HH:MM:SS" by position, without validation: an empty text
// stays empty and a shorter one gives shorter or empty pieces.
std::string FormatWireTime(std::string_view text);
// A moment as "YYYY-MM-DD HH:MM:SS" of local time.
std::string FormatDisplay(std::time_t t);

}  // namespace mervane::timestamp
