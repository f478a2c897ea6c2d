/*
 * Loads the whole segment table into memory once, so many numbers can be looked up without a query
 * each. Region names are stored once each in m_regions, with index 0 meaning not listed.
 * Seven-digit segments go into a dense vector of region indexes running from the lowest segment to
 * the highest. Any other segment text goes into a hash map. Find picks the store by whether the
 * segment is seven digits, and RegionOfNumber answers only after a successful Load.
 */
#include "addressbook/segment_table.h"

#include <sqlite3.h>

#include <unordered_map>

#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::size_t kSegmentChars = 7;
constexpr std::size_t kMaxRegionBytes = 16;

// The value of a segment of seven digits; false for anything else.
bool SegmentValue(std::string_view segment, std::uint32_t& value) {
    // Only exactly seven decimal digits qualify, so the value stays below 10,000,000 and fits
    // uint32_t.
    if (segment.size() != kSegmentChars) return false;
    value = 0;
    for (char c : segment) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

}  // namespace

bool SegmentTable::Load(const std::filesystem::path& dbFile) {
    *this = SegmentTable();
    std::vector<std::pair<std::uint32_t, std::uint16_t>> digitSegments;
    std::unordered_map<std::string, std::uint16_t> regionIndex;
    sqlite3* db = nullptr;
    // One thread reads it once: no mutexes on every row.
    if (sqlite3_open_v2(dbFile.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // One pass over the whole file: mapped, its pages need not be copied one by one.
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_stmt* rows = nullptr;
    bool ok = sqlite3_prepare_v2(db, "SELECT num, city FROM list", -1, &rows, nullptr) == SQLITE_OK;
    // Index 0 is reserved, so a zero slot in m_bySegment can mean not listed.
    m_regions.emplace_back();  // 0: not listed
    std::uint32_t lowest = UINT32_MAX, highest = 0;
    std::uint16_t regionAt = 0;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* num = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        const std::string_view segment(num ? num : "",
                                       static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
        const auto* city = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        const std::string_view region =
            gbk::CutBytes(std::string_view(city ? city : "",
                                           static_cast<std::size_t>(sqlite3_column_bytes(rows, 1))),
                          kMaxRegionBytes);
        // Neighbouring segments mostly share their city: look the name up only when it changes.
        if (regionAt == 0 || region != m_regions[regionAt]) {
            auto [it, added] = regionIndex.try_emplace(std::string(region), 0);
            if (added) {
                // A new index must fit in uint16_t; at 65,536 distinct regions loading fails
                // rather than wrapping.
                if (m_regions.size() > UINT16_MAX) {
                    ok = false;
                    break;
                }
                it->second = static_cast<std::uint16_t>(m_regions.size());
                m_regions.emplace_back(region);
            }
            regionAt = it->second;
        }
        std::uint32_t value = 0;
        if (SegmentValue(segment, value)) {
            digitSegments.emplace_back(value, regionAt);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        } else {
            // emplace keeps an existing key, so the first row of a repeated segment wins.
            m_otherSegments.emplace(segment, regionAt);  // the first row of a segment wins
        }
    }
    // A loop that ended on anything but SQLITE_DONE was a read error, and the partly built table
    // is discarded.
    ok = ok && step == SQLITE_DONE;
    sqlite3_finalize(rows);
    sqlite3_close(db);
    if (!ok) {
        *this = SegmentTable();
        return false;
    }
    if (!digitSegments.empty()) {
        m_first = lowest;
        // One slot per value from lowest to highest. For segments 1300000 and 1300002, m_first is
        // 1300000 and the vector has 3 slots, with the middle one 0 (not listed).
        m_bySegment.assign(highest - lowest + 1, 0);
        for (const auto& [value, region] : digitSegments) {
            std::uint16_t& slot = m_bySegment[value - lowest];
            // The zero check keeps the first row's region for a repeated digit segment, the same
            // rule as for other segments.
            if (slot == 0) slot = region;
        }
    }
    m_loaded = true;
    return true;
}

const std::string* SegmentTable::Find(std::string_view segment) const {
    std::uint32_t value = 0;
    if (SegmentValue(segment, value)) {
        // The value < m_first test comes first so the unsigned subtraction cannot wrap. An empty
        // vector rejects everything.
        if (value < m_first || value - m_first >= m_bySegment.size()) return nullptr;
        const std::uint16_t region = m_bySegment[value - m_first];
        return region == 0 ? nullptr : &m_regions[region];
    }
    const auto it = m_otherSegments.find(std::string(segment));
    return it == m_otherSegments.end() ? nullptr : &m_regions[it->second];
}

bool SegmentTable::RegionOfNumber(std::string_view number, std::string& region) const {
    if (!m_loaded) return false;
    // A number shorter than seven characters gives a shorter segment, which fails SegmentValue and
    // is looked up in the map of other segments.
    const std::string* found = Find(number.substr(0, kSegmentChars));
    region = found ? *found : std::string("未知");
    return true;
}

}  // namespace mervane
