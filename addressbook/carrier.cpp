/*
 * Maps a number's first three characters to a carrier name by exact lookup in three fixed prefix
 * tables, checked in order, writing the name into the caller's string and returning whether any
 * table matched.
 */
#include "addressbook/carrier.h"

#include <array>

namespace mervane {

namespace {

constexpr std::array<std::string_view, 17> kMobilePrefixes = {
    "134", "135", "136", "137", "138", "139", "147", "150", "151",
    "152", "157", "158", "159", "182", "183", "187", "188"};
constexpr std::array<std::string_view, 8> kUnicomPrefixes = {"130", "131", "132", "155",
                                                             "156", "145", "185", "186"};
constexpr std::array<std::string_view, 5> kTelecomPrefixes = {"133", "153", "189", "180", "181"};

template <std::size_t N>
bool HasPrefix(std::string_view head, const std::array<std::string_view, N>& prefixes) {
    for (std::string_view prefix : prefixes) {
        if (head == prefix) return true;
    }
    return false;
}

}  // namespace

bool CarrierOfNumber(std::string_view number, std::string& carrier) {
    // substr clamps to the number's length, so "13" gives a two-character head that matches no
    // table and falls through to the unknown result.
    const std::string_view head = number.substr(0, 3);
    if (head.size() == 3) {
        if (HasPrefix(head, kMobilePrefixes)) {
            // The 1349 segment of 134 was handed to the satellite service of 中国电信.
            carrier = number.starts_with("1349") ? "中国电信" : "中国移动";
            return true;
        }
        if (HasPrefix(head, kUnicomPrefixes)) {
            carrier = "中国联通";
            return true;
        }
        if (HasPrefix(head, kTelecomPrefixes)) {
            carrier = "中国电信";
            return true;
        }
    }
    // Every path writes carrier, so callers need not clear it before the call.
    carrier = "未知";
    return false;
}

}  // namespace mervane
