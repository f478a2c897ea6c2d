#pragma once

#include <string>
#include <string_view>

#include "shell/number_database.h"

struct sqlite3;
struct sqlite3_stmt;

namespace mervane {

// The number-segment database DBMMSFile/mobile.db: table list(num, city, cardtype), one row per
// 7-digit segment. Opened read-only at start-up when the file exists; without it the address
// book simply goes without regions.
class SegmentDatabase : public NumberDatabase {
public:
    SegmentDatabase() = default;
    ~SegmentDatabase();
    SegmentDatabase(const SegmentDatabase&) = delete;
    SegmentDatabase& operator=(const SegmentDatabase&) = delete;

    // Releases any previous connection first. False when the file is missing, is not a
    // database or has no table "list"; the file is never created or written.
    bool Open(const std::string& path) override;
    bool IsOpen() const override { return m_db != nullptr; }
    void Close() override;

    // The city of the number's first seven characters, at most 16 bytes, or "未知" when the
    // segment is not listed. False on a closed database or a database error; region is then
    // left as it was.
    bool RegionOfNumber(std::string_view number, std::string& region);

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_selectCity = nullptr;
};

}  // namespace mervane
