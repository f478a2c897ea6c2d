/*
 * Builds the pre-send report in one pass over the numbers. Each row gets its carrier, region,
 * blacklist flag and length flag, and invalid numbers are marked abnormal. Valid numbers are
 * tallied by carrier and by province and collected for repeat detection. Plain-digit numbers are
 * matched by sorting packed integer keys, and the remaining ones meet in a hash map.
 * CountUnsubscribed runs afterwards on a built report.
 */
#include "addressbook/number_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "addressbook/blacklist.h"
#include "addressbook/carrier.h"
#include "addressbook/number_rules.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// A number longer than this many bytes sets Row::overLong; the flag does not change the verdict.
constexpr std::size_t kMaxSendNumberBytes = 19;

using Counts = std::vector<std::pair<std::string, std::size_t>>;

// Counts by name, for the handful of carriers and provinces a list holds.
class Tally {
public:
    // Searches linearly and adds a zero-count slot on a miss; a returned index stays valid because
    // slots are only ever appended.
    std::size_t SlotOf(const std::string& name) {
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            if (m_counts[i].first == name) return i;
        }
        m_counts.emplace_back(name, 0);
        return m_counts.size() - 1;
    }
    void AddAt(std::size_t slot) { ++m_counts[slot].second; }
    void Add(const std::string& name) { AddAt(SlotOf(name)); }
    // Descending count, then name.
    Counts Sorted() const {
        Counts sorted = m_counts;
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        return sorted;
    }

private:
    Counts m_counts;
};

// A number of at most 17 plain digits as one integer that keeps its length (so "0138" and
// "138" stay apart); nullopt for anything else.
std::optional<std::uint64_t> DigitKey(std::string_view number) {
    // Seventeen digits stay below 10^17, which is under 2^57, so the shift by 5 fits in 64 bits,
    // and any length up to 17 fits in the low 5 bits.
    if (number.empty() || number.size() > 17) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Example: "138" gives 138 << 5 | 3 = 4419 and "0138" gives 138 << 5 | 4 = 4420, so leading
    // zeros keep numbers apart.
    return value << 5 | number.size();
}

}  // namespace

const char* NumberReport::VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Abnormal:
            return "异常";
        case Verdict::Repeated:
            return "重复";
        case Verdict::Normal:
            break;
    }
    return "正常";
}

std::string NumberReport::ProvinceOfRegion(std::string_view region) {
    if (region.empty()) return "未知";
    // Provinces end in "省"; search by character so a trail byte never matches.
    const std::string_view province = "省";
    // Steps over whole GBK characters (two bytes after a lead byte), so a match is only tried at a
    // character start. i + 2 keeps the two bytes of 省. Example: "山东省济南市" finds 省 at byte 4 and
    // returns the first 6 bytes, "山东省".
    for (std::size_t i = 0; i < region.size();) {
        if (region.substr(i).starts_with(province)) return std::string(region.substr(0, i + 2));
        i += gbk::IsLeadByte(static_cast<unsigned char>(region[i])) ? 2 : 1;
    }
    // Autonomous regions and special regions are stored by their short names.
    static const std::array<std::string_view, 7> kRegions = {"内蒙古", "广西", "宁夏", "新疆",
                                                             "西藏",   "香港", "澳门"};
    // These prefixes are tried only when no 省 was found, so "广西壮族自治区" gives "广西".
    for (std::string_view name : kRegions) {
        if (region.starts_with(name)) return std::string(name);
    }
    static const std::array<std::string_view, 4> kCities = {"北京", "天津", "上海", "重庆"};
    for (std::string_view name : kCities) {
        // 市 is appended to the short name, so both "北京市朝阳区" and "北京" give "北京市".
        if (region.starts_with(name)) return std::string(name) + "市";
    }
    return std::string(region);
}

void NumberReport::CountUnsubscribed(const std::unordered_set<std::string>& logged) {
    // Resetting first makes a second call replace the count rather than add to it. A repeated
    // blacklisted number counts once per row.
    unsubscribed = 0;
    if (logged.empty()) return;
    for (const Row& row : rows)
        if (row.blacklisted && logged.contains(row.number)) ++unsubscribed;
}

NumberReport NumberReport::Build(std::span<const std::string> numbers, const Blacklist* blacklist,
                                 const RegionOfNumberFn& region) {
    NumberReport report;
    report.rows.resize(numbers.size());
    // Valid numbers as sortable keys, so equal numbers meet after one sort instead of being
    // compared pair by pair; the few that are no plain digits go through a hash.
    std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
    keyed.reserve(numbers.size());
    std::unordered_map<std::string_view, std::vector<std::size_t>> others;
    Tally carriers, provinces;
    std::unordered_map<std::string, std::size_t> provinceSlot;  // region -> slot in provinces

    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Row& row = report.rows[i];
        const std::string& number = numbers[i];
        row.number = number;
        CarrierOfNumber(number, row.carrier);
        if (region) {
            std::string found;
            if (region(number, found)) row.region = std::move(found);
        }
        row.blacklisted = blacklist != nullptr && blacklist->Contains(number);
        row.overLong = number.size() > kMaxSendNumberBytes;
        if (row.blacklisted) ++report.blacklisted;
        if (row.overLong) ++report.overLong;
        // Invalid rows are counted here but skip the tallies and repeat detection, so they never
        // become Repeated.
        if (!IsValidNumber(number)) {
            row.verdict = Verdict::Abnormal;
            ++report.abnormal;
            continue;
        }
        ++report.valid;
        carriers.Add(row.carrier);
        // The cache runs ProvinceOfRegion once per distinct region. An empty region maps to the
        // "未知" slot.
        auto [slot, fresh] = provinceSlot.try_emplace(row.region, 0);
        if (fresh) slot->second = provinces.SlotOf(ProvinceOfRegion(row.region));
        provinces.AddAt(slot->second);
        // Numbers that pass IsValidNumber but contain non-digits or exceed 17 characters go to the
        // hash map instead.
        if (const auto key = DigitKey(number))
            keyed.emplace_back(*key, i);
        else
            others[number].push_back(i);
    }

    // Pairs sort by key and then by row, so each run of equal keys is contiguous with its rows in
    // ascending order.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::size_t> rows;
    // Only runs of two or more rows become a Repeat, which takes the text of its first row.
    for (std::size_t at = 0; at < keyed.size();) {
        std::size_t end = at + 1;
        while (end < keyed.size() && keyed[end].first == keyed[at].first) ++end;
        if (end - at > 1) {
            rows.clear();
            for (std::size_t k = at; k < end; ++k) rows.push_back(keyed[k].second);
            report.repeats.push_back({numbers[rows.front()], rows});
        }
        at = end;
    }
    // Each held list is already ascending because it was filled in row order. The map's arbitrary
    // iteration order is fixed by the sort below.
    for (auto& [number, held] : others) {
        if (held.size() > 1) report.repeats.push_back({std::string(number), std::move(held)});
    }
    // Example: a number at rows 2 and 9 comes before one at rows 4 and 5.
    std::sort(report.repeats.begin(), report.repeats.end(),
              [](const Repeat& a, const Repeat& b) { return a.rows.front() < b.rows.front(); });
    // Verdicts are set only here, and repeated counts every row of each repeated number.
    for (const Repeat& repeat : report.repeats) {
        for (std::size_t row : repeat.rows) report.rows[row].verdict = Verdict::Repeated;
        report.repeated += repeat.rows.size();
    }
    report.carriers = carriers.Sorted();
    report.provinces = provinces.Sorted();
    return report;
}

}  // namespace mervane
