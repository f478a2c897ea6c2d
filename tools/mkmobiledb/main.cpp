// mkmobiledb OUTPUT: writes the number-segment database (table list(num, city, cardtype)) for
// every segment 1300000..1999999 that libphonenumber's offline geocoder can place in China.
// The file is written beside OUTPUT and renamed at the end, so a failed run leaves no half
// database behind.

#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <sqlite3.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "addressbook/carrier.h"
#include "common/gbk.h"

namespace {

// Each segment is a seven-digit prefix standing for 10000 numbers, so the range covers every
// prefix from 130 to 199.
constexpr int kFirstSegment = 1300000;
constexpr int kLastSegment = 1999999;

// Runs one or more statements; on error it prints the failing SQL with SQLite's message, frees
// that message and answers false.
bool Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "mkmobiledb: %s: %s\n", sql, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Always answers false, so a caller can report and return in one step.
bool Fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "mkmobiledb: %s: %s\n", what, sqlite3_errmsg(db));
    return false;
}

// The geocoder falls back to the country's own name when it knows no area for a segment;
// that is no region, so such segments stay out and the lookup answers "unknown" for them.
std::string CountryName(const icu::Locale& language) {
    // The name is in the geocoder's language and converted to UTF-8, the encoding the geocoder's
    // descriptions are compared in.
    icu::UnicodeString name;
    icu::Locale("", "CN").getDisplayCountry(language, name);
    std::string utf8;
    name.toUTF8String(utf8);
    return utf8;
}

bool WriteSegments(sqlite3* db, int& rows) {
    // No journal or syncing is needed: a failed run removes the temporary file anyway. All rows go
    // in one transaction.
    if (!Exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;") ||
        !Exec(db,
              "CREATE TABLE list(num TEXT PRIMARY KEY NOT NULL, city TEXT NOT NULL, "
              "cardtype TEXT NOT NULL) WITHOUT ROWID;") ||
        !Exec(db, "BEGIN;")) {
        return false;
    }
    sqlite3_stmt* insert = nullptr;
    // Prepared once and reused for every row, with a reset after each step.
    if (sqlite3_prepare_v2(db, "INSERT INTO list(num, city, cardtype) VALUES(?1, ?2, ?3)", -1,
                           &insert, nullptr) != SQLITE_OK) {
        return Fail(db, "prepare");
    }

    const i18n::phonenumbers::PhoneNumberOfflineGeocoder geocoder;
    const icu::Locale chinese("zh");
    const std::string country = CountryName(chinese);
    bool ok = true;
    // The loop stops at the first row that fails to insert.
    for (int segment = kFirstSegment; ok && segment <= kLastSegment; ++segment) {
        i18n::phonenumbers::PhoneNumber number;
        number.set_country_code(86);
        // The segment is padded to a full eleven-digit number, e.g. 1391234 becomes 13912340000.
        number.set_national_number(static_cast<uint64_t>(segment) * 10000);
        const std::string description =
            geocoder.GetDescriptionForValidNumber(number, chinese, "CN");
        if (description.empty() || description == country) continue;

        const std::string num = std::to_string(segment);
        // The geocoder answers UTF-8; the database stores the city in GBK.
        const std::string city = mervane::gbk::FromUtf8(description);
        std::string cardtype;
        mervane::CarrierOfNumber(num, cardtype);
        // SQLITE_STATIC is enough because num, city and cardtype outlive the step, and the reset
        // comes before the next binding.
        ok = sqlite3_bind_text(insert, 1, num.data(), static_cast<int>(num.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_text(insert, 2, city.data(), static_cast<int>(city.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_text(insert, 3, cardtype.data(), static_cast<int>(cardtype.size()),
                               SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_step(insert) == SQLITE_DONE;
        if (!ok) Fail(db, "insert");
        sqlite3_reset(insert);
        ++rows;
    }
    sqlite3_finalize(insert);
    // COMMIT and VACUUM run only when every row succeeded; otherwise the open transaction is
    // dropped when the database closes.
    return ok && Exec(db, "COMMIT;") && Exec(db, "VACUUM;");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmobiledb OUTPUT\n");
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::path temporary = output;
    temporary += ".tmp";
    std::error_code error;
    // Clears a temporary file left by an earlier run; the error is ignored because the file
    // usually does not exist.
    std::filesystem::remove(temporary, error);

    sqlite3* db = nullptr;
    int rows = 0;
    bool ok = sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (!ok) {
        Fail(db, "open");
    } else {
        ok = WriteSegments(db, rows);
    }
    // A failed close also counts as a failed run.
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    if (ok) {
        // The output is replaced only after the database is complete and closed.
        std::filesystem::rename(temporary, output, error);
        if (error) {
            std::fprintf(stderr, "mkmobiledb: rename: %s\n", error.message().c_str());
            ok = false;
        }
    }
    if (!ok) {
        // Exit code 1 means a failed run, 2 a usage error.
        std::filesystem::remove(temporary, error);
        return 1;
    }
    std::printf("mkmobiledb: %d segments written to %s\n", rows, output.c_str());
    return 0;
}
