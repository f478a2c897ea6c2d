#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/number_rules.h"

namespace mervane {

// The number scan of a card list and the checks that keep it current, over the numbers and
// statuses of the rows (parallel, same length). Repeats are found through a hash of the
// numbers, never by comparing every pair.
class NumberScan {
public:
    struct Counts {
        std::size_t abnormal = 0;
        std::size_t repeated = 0;  // every row of a repeated valid number counts
    };

    // Every row: "异常" by the validity rule, else "正常"; then each valid number held by more
    // than one row makes all of those rows "重号". Abnormal rows are never repeated.
    static Counts Scan(std::span<const std::string_view> numbers,
                       std::vector<NumberStatus>& statuses);

    // The row check after rows were added or edited: each checked row becomes "异常" or
    // "正常"; a normal one with its number on another row makes both rows "重号".
    static void CheckRows(std::span<const std::string_view> numbers,
                          std::vector<NumberStatus>& statuses, std::span<const std::size_t> rows);

    // After rows left the list (numbers and statuses no longer hold them): for each removed
    // number of which exactly one row is left, that row takes the status the validity rule
    // gives (so an abnormal twin stays "异常"); with none or several left nothing changes.
    static void AfterRemoval(std::span<const std::string_view> numbers,
                             std::vector<NumberStatus>& statuses,
                             std::span<const std::string> removedNumbers);

    // "发现%d个异常号码，%d个重复号码！" or "扫描完成，未发现异常名单！" (GBK).
    static std::string Message(const Counts& counts);
    // The busy window's text during a scan (GBK).
    static const char* BusyText();
};

}  // namespace mervane
