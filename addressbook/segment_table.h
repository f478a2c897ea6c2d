#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mervane {

// The whole number-segment database in memory, for checking long lists: one read of the table
// "list" instead of one query per number. Answers as SegmentDatabase::RegionOfNumber does.
class SegmentTable {
public:
    // Reads DBMMSFile/mobile.db (read-only). False when it is missing or not a segment
    // database; the table is then empty and every lookup fails.
    bool Load(const std::filesystem::path& dbFile);
    bool IsLoaded() const { return m_loaded; }

    // The city of the number's first seven characters (at most 16 bytes, GBK), "未知" when the
    // segment is not listed. False when nothing is loaded; region is then left as it was.
    bool RegionOfNumber(std::string_view number, std::string& region) const;

private:
    const std::string* Find(std::string_view segment) const;

    bool m_loaded = false;
    std::vector<std::string> m_regions;      // distinct regions; index 0 is unused
    std::uint32_t m_first = 0;               // lowest all-digit segment
    std::vector<std::uint16_t> m_bySegment;  // region index per all-digit segment from m_first
    std::unordered_map<std::string, std::uint16_t> m_otherSegments;  // segments with non-digits
};

}  // namespace mervane
