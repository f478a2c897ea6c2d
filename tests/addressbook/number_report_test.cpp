/*
 * Checks NumberReport in two ways: the province it derives from a region string, and its Build
 * pass, which gives each number a verdict and tallies totals, repeat groups, carriers and
 * provinces using a blacklist and a supplied region lookup. It also checks that SegmentTable,
 * loaded from a SQLite segment file, answers region lookups exactly as SegmentDatabase does on the
 * same file, including its failures and the text it leaves behind.
 */
#include "addressbook/number_report.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "addressbook/blacklist.h"
#include "addressbook/segment_database.h"
#include "addressbook/segment_table.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

// In these cases the province part keeps its 省 suffix and autonomous regions keep their short
// names. 天津 gains 市, an empty region and 未知 both give 未知, and an unrecognised text comes back
// unchanged.
TEST(NumberReport, ProvinceOfRegion) {
    const std::pair<const char*, const char*> cases[] = {
        {"山东省济南市", "山东省"},
        {"黑龙江省齐齐哈尔", "黑龙江省"},
        {"广西南宁市", "广西"},
        {"内蒙古兴安盟", "内蒙古"},
        {"北京市", "北京市"},
        {"天津", "天津市"},
        {"", "未知"},
        {"未知", "未知"},
        {"某地", "某地"},
    };
    for (const auto& [region, province] : cases)
        EXPECT_EQ(NumberReport::ProvinceOfRegion(region), province) << region;
}

TEST(NumberReport, ChecksCountsAndGroupsTheNumbers) {
    // Rows 0, 2 and 5 repeat one number and form the single repeat group. "123" is the one
    // abnormal row, so valid is 7 − 1 = 6. The 20-digit number stays valid but is counted as over
    // long.
    const std::vector<std::string> numbers = {"13800000001",         "123",         "13800000001",
                                              "18900000002",         "13300000003", "13800000001",
                                              "10657123456789012345"};
    NameCard black;
    black.At(CardField::Mobile) = "18900000002";
    Blacklist blacklist;
    blacklist.Assign({black});
    // The stub always succeeds. Numbers starting 138 or 189 get two cities of one province and the
    // rest get 未知, so the province tally of 4 merges 3 rows of one city with 1 of the other.
    const RegionOfNumberFn region = [](std::string_view number, std::string& found) {
        found = number.starts_with("138")   ? "山东省济南市"
                : number.starts_with("189") ? "山东省青岛市"
                                            : "未知";
        return true;
    };
    const NumberReport report = NumberReport::Build(numbers, &blacklist, region);
    ASSERT_EQ(report.rows.size(), numbers.size());
    using V = NumberReport::Verdict;
    std::vector<V> verdicts;
    for (const auto& row : report.rows) verdicts.push_back(row.verdict);
    EXPECT_EQ(verdicts, (std::vector<V>{V::Repeated, V::Abnormal, V::Repeated, V::Normal, V::Normal,
                                        V::Repeated, V::Normal}));
    EXPECT_EQ(report.valid, 6u);
    EXPECT_EQ(report.abnormal, 1u);
    EXPECT_EQ(report.repeated, 3u);
    EXPECT_EQ(report.blacklisted, 1u);
    EXPECT_EQ(report.overLong, 1u);
    ASSERT_EQ(report.repeats.size(), 1u);
    EXPECT_EQ(report.repeats[0].rows, (std::vector<std::size_t>{0, 2, 5}));
    EXPECT_EQ(report.rows[3].carrier, "中国电信");
    EXPECT_TRUE(report.rows[3].blacklisted);
    using Counts = std::vector<std::pair<std::string, std::size_t>>;
    // Only the six valid rows are tallied: 3 for the 138 numbers, 2 for 189 and 133, and 1 unknown
    // for the long number. The province tally also adds up to six.
    EXPECT_EQ(report.carriers, (Counts{{"中国移动", 3}, {"中国电信", 2}, {"未知", 1}}));
    EXPECT_EQ(report.provinces, (Counts{{"山东省", 4}, {"未知", 2}}));
    EXPECT_STREQ(NumberReport::VerdictText(V::Repeated), "重复");
}

TEST(SegmentTable, AnswersAsTheDatabaseDoes) {
    test::ProgramFolder folder;
    const auto path = folder.File("mobile.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE list(num TEXT PRIMARY KEY, city TEXT, cardtype TEXT);"
                           "INSERT INTO list VALUES('1380000', '北京市', '中国移动');"
                           "INSERT INTO list VALUES('1390000', '新疆克孜勒苏柯尔克孜自治州', 'x');"
                           "INSERT INTO list VALUES('1899999', '山东省济南市', 'x');"
                           "INSERT INTO list VALUES('13''8000', '引号', 'x');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    SegmentTable table;
    SegmentDatabase database;
    std::string region = "unchanged";
    // Before Load the table has nothing to answer from, so it fails and leaves the output as it
    // was.
    EXPECT_FALSE(table.RegionOfNumber("13800000000", region));
    EXPECT_EQ(region, "unchanged");
    ASSERT_TRUE(table.Load(path));
    ASSERT_TRUE(database.Open(path.string()));
    for (const char* number : {"13800001234", "13900001234", "18999990000", "13'80001", "1380001",
                               "138", "", "99999999999", "abcdefghijk"}) {
        // Both outputs start as "x", so if one lookup writes where the other leaves the text, the
        // mismatch shows up.
        std::string fromTable = "x", fromDatabase = "x";
        EXPECT_EQ(table.RegionOfNumber(number, fromTable),
                  database.RegionOfNumber(number, fromDatabase))
            << number;
        EXPECT_EQ(fromTable, fromDatabase) << number;
    }
    EXPECT_FALSE(SegmentTable().Load(folder.File("missing.db")));
}

}  // namespace
}  // namespace mervane
