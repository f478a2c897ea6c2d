/*
 * Keeps the card list's status column in step with its numbers. Scan rebuilds every status from
 * nothing. CheckRows updates only the given rows after edits. AfterRemoval restores a lone
 * survivor of removed duplicates. All three index numbers and statuses by the same row and rely on
 * the validity rule in number_rules. Message and BusyText supply the scan's texts.
 */
#include "addressbook/number_scan.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace mervane {

namespace {

NumberStatus ValidityStatus(std::string_view number) {
    return IsValidNumber(number) ? NumberStatus::Normal : NumberStatus::Abnormal;
}

}  // namespace

NumberScan::Counts NumberScan::Scan(std::span<const std::string_view> numbers,
                                    std::vector<NumberStatus>& statuses) {
    Counts counts;
    // Every row starts as Normal, so a row not marked by either pass stays Normal.
    statuses.assign(numbers.size(), NumberStatus::Normal);
    std::unordered_map<std::string_view, std::size_t> seen;  // valid number -> rows holding it
    seen.reserve(numbers.size());
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        if (!IsValidNumber(numbers[row])) {
            statuses[row] = NumberStatus::Abnormal;
            ++counts.abnormal;
        } else {
            // Only valid numbers are counted; the second pass looks up seen only for rows still
            // Normal, which are exactly those counted.
            ++seen[numbers[row]];
        }
    }
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        if (statuses[row] == NumberStatus::Normal && seen[numbers[row]] > 1) {
            statuses[row] = NumberStatus::Repeated;
            ++counts.repeated;
        }
    }
    return counts;
}

void NumberScan::CheckRows(std::span<const std::string_view> numbers,
                           std::vector<NumberStatus>& statuses, std::span<const std::size_t> rows) {
    // The first two rows of each number: the first row equal to a checked row is the other one.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> firstTwo;
    firstTwo.reserve(numbers.size());
    // Records, for every row including invalid ones, the first two rows holding each number; kNone
    // marks a number held by one row.
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        auto [it, added] = firstTwo.try_emplace(numbers[row], row, kNone);
        if (!added && it->second.second == kNone) it->second.second = row;
    }
    for (const std::size_t row : rows) {
        if (row >= numbers.size()) continue;
        statuses[row] = ValidityStatus(numbers[row]);
        if (statuses[row] != NumberStatus::Normal) continue;
        const auto [first, second] = firstTwo[numbers[row]];
        // Equal numbers share validity, so the other row is valid too. Only the first other holder
        // is marked: checking row 5 of rows 1, 3 and 5 marks rows 5 and 1.
        const std::size_t other = first != row ? first : second;
        if (other == kNone) continue;
        statuses[row] = NumberStatus::Repeated;
        statuses[other] = NumberStatus::Repeated;
    }
}

void NumberScan::AfterRemoval(std::span<const std::string_view> numbers,
                              std::vector<NumberStatus>& statuses,
                              std::span<const std::string> removedNumbers) {
    const std::unordered_set<std::string_view> removed(removedNumbers.begin(),
                                                       removedNumbers.end());
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> left;  // count, row
    // Counts the rows still holding each removed number and remembers the last such row.
    for (std::size_t row = 0; row < numbers.size(); ++row) {
        if (!removed.contains(numbers[row])) continue;
        auto& [count, at] = left[numbers[row]];
        ++count;
        at = row;
    }
    for (const auto& [number, countAndRow] : left) {
        // Example: two rows held a number and one was removed; the remaining row returns to
        // Normal.
        if (countAndRow.first == 1) statuses[countAndRow.second] = ValidityStatus(number);
    }
}

std::string NumberScan::Message(const Counts& counts) {
    if (counts.abnormal == 0 && counts.repeated == 0) return "扫描完成，未发现异常名单！";
    char text[128];
    std::snprintf(text, sizeof text, "发现%zu个异常号码，%zu个重复号码！", counts.abnormal,
                  counts.repeated);
    return text;
}

const char* NumberScan::BusyText() { return "正在扫描名单，请稍候..."; }

}  // namespace mervane
