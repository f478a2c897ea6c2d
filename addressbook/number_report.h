#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "addressbook/card_list.h"

namespace mervane {

class Blacklist;

// The clean-up report before a send: each number checked by the rules of the number scan
// (validity, repeats through a hash), its carrier, region and blacklisting, and the totals.
class NumberReport {
public:
    enum class Verdict { Normal, Abnormal, Repeated };

    struct Row {
        std::string number;
        Verdict verdict = Verdict::Normal;
        std::string carrier;  // "中国移动", "中国联通", "中国电信" or "未知"
        std::string region;   // as stored in the segment database; empty without one
        bool blacklisted = false;
        bool overLong = false;  // more than 19 characters: a send list cuts it
    };
    // A repeated number and the rows (from 0) holding it.
    struct Repeat {
        std::string number;
        std::vector<std::size_t> rows;
    };

    std::vector<Row> rows;
    std::vector<Repeat> repeats;  // in the order of their first row
    std::size_t valid = 0;        // rows passing the validity rule (repeated ones included)
    std::size_t abnormal = 0;
    std::size_t repeated = 0;  // every row of a repeated number
    std::size_t blacklisted = 0;
    std::size_t unsubscribed = 0;  // of the blacklisted rows, those an unsubscribe reply put there
    std::size_t overLong = 0;
    // Counts of the valid rows by carrier and by province (descending count, then name).
    std::vector<std::pair<std::string, std::size_t>> carriers;
    std::vector<std::pair<std::string, std::size_t>> provinces;

    // region may be empty (no database): regions then stay empty and count as "未知".
    static NumberReport Build(std::span<const std::string> numbers, const Blacklist* blacklist,
                              const RegionOfNumberFn& region);

    // Counts the blacklisted rows whose number is in the unsubscribe log (UnsubscribeLog's
    // numbers); a number the user took off the blacklist again is not counted.
    void CountUnsubscribed(const std::unordered_set<std::string>& logged);

    // The province part of a stored region: "山东省济南市" -> "山东省", "广西南宁市" -> "广西",
    // "北京市" -> "北京市", "天津" -> "天津市"; a region that names no province stays as it is,
    // an empty one is "未知".
    static std::string ProvinceOfRegion(std::string_view region);
    // "正常", "异常", "重复" (GBK): the report's words.
    static const char* VerdictText(Verdict verdict);
};

}  // namespace mervane
