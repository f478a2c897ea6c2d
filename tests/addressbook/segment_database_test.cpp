/*
 * Checks SegmentDatabase against SQLite files built in a fresh temporary folder. It covers lookups
 * keyed by the first seven characters of a number, Open refusing files that are not segment
 * databases, failures that leave the region untouched, and reopening. Each test writes the
 * database through its own connection first and then opens it through the class. TearDown closes
 * the class's connection before deleting the folder.
 */
#include "addressbook/segment_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mervane {
namespace {

namespace fs = std::filesystem;

class SegmentDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "segment-db-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the created folder's path
        // afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / "mobile.db").string();
    }
    void TearDown() override {
        m_database.Close();
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing in TearDown.
        fs::remove_all(m_folder, error);
    }

    // Literals are GBK here, as in the generated file.
    void WriteDatabase(const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        // The message is copied before sqlite3_free releases it. The assertion comes after
        // sqlite3_close, so a failed statement still closes the connection.
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    void WriteSegments() {
        // The doubled quote in the last row is SQL escaping, so that row's key holds a single
        // quote.
        WriteDatabase(
            "CREATE TABLE list(num TEXT PRIMARY KEY, city TEXT, cardtype TEXT);"
            "INSERT INTO list VALUES('1380000', '北京市', '中国移动');"
            "INSERT INTO list VALUES('1390000', '新疆克孜勒苏柯尔克孜自治州', '中国移动');"
            "INSERT INTO list VALUES('1391000', 'X新疆克孜勒苏柯尔克孜', '中国移动');"
            "INSERT INTO list VALUES('1392000', '广东省广州市东莞', '中国移动');"
            "INSERT INTO list VALUES('13''8000', '引号', '中国移动');");
    }

    fs::path m_folder;
    std::string m_path;
    SegmentDatabase m_database;
};

TEST_F(SegmentDatabaseTest, LooksUpTheFirstSevenCharacters) {
    WriteSegments();
    ASSERT_TRUE(m_database.Open(m_path));
    ASSERT_TRUE(m_database.IsOpen());

    struct Case {
        const char* number;
        const char* region;
    };
    // A hit needs all seven characters, and a number with no matching row still succeeds with 未知
    // as the region. The first seven characters of the last case, 1' OR ', match no row.
    const Case cases[] = {
        {"13800001234", "北京市"},
        {"1380000", "北京市"},
        {"13800011234", "未知"},
        {"138000", "未知"},  // shorter than a segment: no partial match
        {"", "未知"},
        // Cut to 16 bytes on a character boundary: 8 whole characters here, and 'X' plus 7
        // characters (15 bytes) where the 16th byte would be half a character.
        {"13900001234", "新疆克孜勒苏柯尔"},
        {"13910001234", "X新疆克孜勒苏柯"},
        {"13920001234", "广东省广州市东莞"},  // exactly 16 bytes stays whole
        // A quote in the number is data, not query text.
        {"13'80001234", "引号"},
        {"138'0001234", "未知"},
        {"1' OR '1'='1", "未知"},
    };
    for (const Case& c : cases) {
        std::string region;
        EXPECT_TRUE(m_database.RegionOfNumber(c.number, region)) << c.number;
        EXPECT_EQ(region, c.region) << c.number;
    }
}

TEST_F(SegmentDatabaseTest, OpenRefusesWhatIsNotASegmentDatabase) {
    // Open fails on a missing file and leaves no file behind.
    EXPECT_FALSE(m_database.Open(m_path));
    EXPECT_FALSE(m_database.IsOpen());
    EXPECT_FALSE(fs::exists(m_path)) << "a missing database must not be created";

    std::ofstream(m_path) << "not a database, just some text that is long enough to matter\n";
    EXPECT_FALSE(m_database.Open(m_path));
    EXPECT_FALSE(m_database.IsOpen());

    fs::remove(m_path);
    // A table named other is refused, and so is a list table without a city column. Open therefore
    // checks both the table and its columns.
    WriteDatabase("CREATE TABLE other(num TEXT, city TEXT);");
    EXPECT_FALSE(m_database.Open(m_path));

    fs::remove(m_path);
    WriteDatabase("CREATE TABLE list(num TEXT, region TEXT);");
    EXPECT_FALSE(m_database.Open(m_path));
    EXPECT_FALSE(m_database.IsOpen());
}

TEST_F(SegmentDatabaseTest, FailsAndKeepsTheRegionWhenTheDatabaseIsUnusable) {
    std::string region = "kept";
    EXPECT_FALSE(m_database.RegionOfNumber("13800001234", region));
    EXPECT_EQ(region, "kept");

    WriteSegments();
    ASSERT_TRUE(m_database.Open(m_path));
    m_database.Close();
    EXPECT_FALSE(m_database.IsOpen());
    EXPECT_FALSE(m_database.RegionOfNumber("13800001234", region));
    EXPECT_EQ(region, "kept");

    // An error during the query itself: the table disappears under an open connection.
    ASSERT_TRUE(m_database.Open(m_path));
    // The table is dropped through a second connection, so the class's open connection meets the
    // missing table only when it queries.
    WriteDatabase("DROP TABLE list;");
    EXPECT_FALSE(m_database.RegionOfNumber("13800001234", region));
    EXPECT_EQ(region, "kept");
}

TEST_F(SegmentDatabaseTest, ReopeningReplacesTheConnection) {
    WriteSegments();
    ASSERT_TRUE(m_database.Open(m_path));
    const std::string other = (m_folder / "other.db").string();
    // A failed Open on a missing file also closes the earlier connection.
    EXPECT_FALSE(m_database.Open(other));
    EXPECT_FALSE(m_database.IsOpen());
    ASSERT_TRUE(m_database.Open(m_path));
    std::string region;
    EXPECT_TRUE(m_database.RegionOfNumber("13800001234", region));
    EXPECT_EQ(region, "北京市");
}

}  // namespace
}  // namespace mervane
