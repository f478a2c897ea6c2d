/*
 * Turns numeric cell values into display text. NumberCellText handles plain numbers; DateCellText
 * splits a date serial into whole days and seconds, maps the days through an epoch offset to a
 * civil date with CivilFromDays, and formats them. Serials out of DateCellText's range fall back
 * to NumberCellText.
 */
#include "sheets/cell_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace mervane {

std::string NumberCellText(double value) {
    char buffer[400];
    std::to_chars_result result;
    // Up to 1e21 a whole number prints as plain digits; past that digits would pretend to a
    // precision the double does not have.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21) {
        // -0.0 compares equal to 0, so both zeros give "0".
        if (value == 0) return "0";  // no "-0"
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    } else {
        // With no format given, to_chars writes the shortest round-trip form, e.g. 0.1 gives "0.1"
        // and 1e21 gives "1e+21".
        result = std::to_chars(buffer, buffer + sizeof buffer, value);
    }
    return std::string(buffer, result.ptr);
}

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long z, int& year, int& month, int& day) {
    // The days are shifted to count from 0000-03-01, so each leap day ends its year; eras are 400
    // years of 146097 days, with floor division for negative values. Trace for z = 0: doe 135080,
    // yoe 369, doy 306, mp 10, giving 1970-01-01.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

std::string DateCellText(double serial, bool date1904) {
    // Serial 2958465 is 9999-12-31 in the 1900 system, so the year always fits four digits.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return NumberCellText(serial);
    // The serial is rounded to the nearest second, e.g. 0.5 gives 43200 seconds, which is
    // "12:00:00".
    long long seconds = std::llround(serial * 86400.0);
    long long days = seconds / 86400;
    long long secondOfDay = seconds % 86400;
    char buffer[40];
    // Day 0 of the 1900 system has no real date, so a time on it prints alone; in the 1904 system
    // day 0 is 1904-01-01.
    if (days == 0 && secondOfDay != 0 && !date1904) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", secondOfDay / 3600,
                      secondOfDay / 60 % 60, secondOfDay % 60);
        return buffer;
    }
    int year = 0, month = 0, day = 0;
    if (date1904) {
        // 1904-01-01 is 66 years of 365 days plus 17 leap days before 1970, which is 24107 days.
        CivilFromDays(days - 24107, year, month, day);  // 1904-01-01 is day -24107
    } else if (days == 60) {
        year = 1900, month = 2, day = 29;  // the 1900 system's leap day that never was
    } else {
        // The offset changes after the phantom leap day: serial 1 maps to -25567, which is
        // 1900-01-01, and serial 61 maps to -25508, which is 1900-03-01.
        CivilFromDays(days - (days < 60 ? 25568 : 25569), year, month, day);
    }
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    if (secondOfDay != 0)
        std::snprintf(buffer + n, sizeof buffer - n, " %02lld:%02lld:%02lld", secondOfDay / 3600,
                      secondOfDay / 60 % 60, secondOfDay % 60);
    return buffer;
}

}  // namespace mervane
