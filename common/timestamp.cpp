/*
 * Converts between time_t, broken-down local time and 14-digit stamps. Parse14 checks every
 * field's range itself, so ToTimeT hands mktime no field that it would roll over into another
 * date.
 */
#include "common/timestamp.h"

#include <cstdio>

namespace mervane::timestamp {

namespace {

std::tm Local(std::time_t t) {
    std::tm tm{};
    // The reentrant form fills this tm instead of the shared buffer that std::localtime returns.
    localtime_r(&t, &tm);
    return tm;
}

// By this rule 2000 is a leap year and 1900 is not.
bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12, which Parse14 checks before calling; (2024, 2) gives 29.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

}  // namespace

std::string Format14(const std::tm& tm) {
    char buffer[64];
    // Fields print as given, so tm_mon 0 prints 01 and tm_year 124 prints 2024.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::string Format14(std::time_t t) { return Format14(Local(t)); }

std::string Now14() { return Format14(std::time(nullptr)); }

std::optional<std::tm> Parse14(std::string_view text) {
    if (text.size() != 14) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    auto number = [&](std::size_t pos, std::size_t len) {
        int value = 0;
        for (std::size_t i = pos; i < pos + len; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    int hour = number(8, 2), minute = number(10, 2), second = number(12, 2);
    // Digits cannot be negative, so only upper bounds are needed here; a 60th second is refused.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 leaves mktime to decide whether daylight saving applies.
    tm.tm_isdst = -1;
    return tm;
}

std::optional<std::time_t> ToTimeT(std::string_view text) {
    auto tm = Parse14(text);
    if (!tm) return std::nullopt;
    std::time_t t = std::mktime(&*tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
}

std::string FormatWireTime(std::string_view text) {
    auto piece = [&](std::size_t pos, std::size_t len) {
        // A start past the end gives an empty piece, and substr shortens a piece that runs past
        // the end, so "2024031" gives "2024-03-1 ::".
        return pos < text.size() ? text.substr(pos, len) : std::string_view();
    };
    if (text.empty()) return {};
    std::string out;
    out.append(piece(0, 4)).append("-").append(piece(4, 2)).append("-").append(piece(6, 2));
    out.append(" ").append(piece(8, 2)).append(":").append(piece(10, 2)).append(":");
    out.append(piece(12, 2));
    return out;
}

std::string FormatDisplay(std::time_t t) {
    std::tm tm = Local(t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

}  // namespace mervane::timestamp
