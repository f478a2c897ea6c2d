/*
 * Looks up the region of a phone number one query at a time in an SQLite number-segment table.
 * Open prepares a single persistent statement, and every RegionOfNumber call binds, steps and
 * resets it. Close finalizes the statement before closing the connection, and the destructor and
 * each new Open call Close first.
 */
#include "addressbook/segment_database.h"

#include <sqlite3.h>

#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::size_t kSegmentChars = 7;
constexpr std::size_t kMaxRegionBytes = 16;

}  // namespace

SegmentDatabase::~SegmentDatabase() { Close(); }

bool SegmentDatabase::Open(const std::string& path) {
    Close();
    sqlite3* db = nullptr;
    // Read-only: a missing file must stay missing rather than become an empty database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a connection even when it fails, so it is closed here;
        // closing null is harmless.
        sqlite3_close(db);
        return false;
    }
    // Preparing the lookup reads the schema, so this is where a foreign file or a database
    // without the table shows up.
    sqlite3_stmt* statement = nullptr;
    // The statement is prepared once as persistent because it is reused for every lookup.
    if (sqlite3_prepare_v3(db, "SELECT city FROM list WHERE num=?1", -1, SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_selectCity = statement;
    return true;
}

void SegmentDatabase::Close() {
    sqlite3_finalize(m_selectCity);
    m_selectCity = nullptr;
    sqlite3_close(m_db);
    m_db = nullptr;
}

bool SegmentDatabase::RegionOfNumber(std::string_view number, std::string& region) {
    if (m_selectCity == nullptr) return false;
    // substr clamps to the number's length, so a short number such as "1381" looks up "1381".
    const std::string_view segment = number.substr(0, kSegmentChars);
    bool ok = false;
    std::string found;
    // SQLITE_STATIC binds the caller's bytes without a copy. That holds because the step runs and
    // the bindings are cleared before this call returns.
    if (sqlite3_bind_text(m_selectCity, 1, segment.data(), static_cast<int>(segment.size()),
                          SQLITE_STATIC) == SQLITE_OK) {
        const int step = sqlite3_step(m_selectCity);
        if (step == SQLITE_ROW) {
            const auto* city = reinterpret_cast<const char*>(sqlite3_column_text(m_selectCity, 0));
            const int bytes = sqlite3_column_bytes(m_selectCity, 0);
            // A NULL city still counts as a hit and gives an empty region.
            if (city != nullptr) {
                found = gbk::CutBytes(std::string_view(city, static_cast<std::size_t>(bytes)),
                                      kMaxRegionBytes);
            }
            ok = true;
        } else if (step == SQLITE_DONE) {
            found = "未知";
            ok = true;
        }
    }
    // Reset and cleared bindings leave the statement ready for the next call and keep no pointer
    // into the caller's number.
    sqlite3_reset(m_selectCity);
    sqlite3_clear_bindings(m_selectCity);
    if (ok) region = std::move(found);
    return ok;
}

}  // namespace mervane
