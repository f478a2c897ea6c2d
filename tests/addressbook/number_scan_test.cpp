/*
 * Checks the number rules and NumberScan: the validity and carrier of single numbers, and a full
 * scan that marks each row Normal, Abnormal or Repeated and counts them. It also covers the status
 * update after rows are removed and a recheck of chosen rows. Statuses are a vector parallel to
 * the numbers; Scan fills it, and AfterRemoval and CheckRows update it in place.
 */
#include "addressbook/number_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/carrier.h"

namespace mervane {
namespace {

using S = NumberStatus;

// The views point into numbers, so that vector must outlive every use of the result.
std::vector<std::string_view> Views(const std::vector<std::string>& numbers) {
    return {numbers.begin(), numbers.end()};
}

TEST(NumberRules, ValidityAndCarrier) {
    // Eleven characters pass even when they are letters, while ten or twelve fail. The short
    // entries that pass both begin with 10.
    const std::pair<const char*, bool> validity[] = {
        {"13800138000", true}, {"1380013800", false}, {"10655", true}, {"0101234567", false},
        {"abcdefghijk", true}, {"100", true},         {"", false},     {"138001380001", false},
    };
    for (const auto& [number, valid] : validity) EXPECT_EQ(IsValidNumber(number), valid) << number;

    // For 134 the next digit decides: 1349 gives 中国电信 and 1341 gives 中国移动. A two-character number
    // gets 未知.
    const std::pair<const char*, const char*> carriers[] = {
        {"13491234567", "中国电信"}, {"13411234567", "中国移动"}, {"14512345678", "中国联通"},
        {"17012345678", "未知"},     {"18912345678", "中国电信"}, {"13", "未知"},
    };
    for (const auto& [number, expected] : carriers) {
        std::string carrier;
        CarrierOfNumber(number, carrier);
        EXPECT_EQ(carrier, expected) << number;
    }
}

TEST(NumberScan, MarksAbnormalAndRepeatedRowsAndCountsThem) {
    const std::vector<std::string> numbers = {"13800000001", "13800000001", "123",
                                              "13800000001", "123",         "13900000002"};
    std::vector<NumberStatus> statuses;
    const auto counts = NumberScan::Scan(Views(numbers), statuses);
    // Repeated only applies to valid numbers. The two "123" rows stay Abnormal, so repeated is 3,
    // not 5.
    EXPECT_EQ(statuses, (std::vector<NumberStatus>{S::Repeated, S::Repeated, S::Abnormal,
                                                   S::Repeated, S::Abnormal, S::Normal}));
    EXPECT_EQ(counts.abnormal, 2u);
    EXPECT_EQ(counts.repeated, 3u);  // two equal abnormal rows are not repeated
    EXPECT_EQ(NumberScan::Message(counts), "发现2个异常号码，3个重复号码！");
    EXPECT_EQ(NumberScan::Message({}), "扫描完成，未发现异常名单！");
}

TEST(NumberScan, RemovalRuleGivesTheLastTwinTheValidityStatus) {
    // Removing one of three repeated rows changes nothing; one of two frees the other.
    const std::vector<std::string> removed = {"13900000002"};
    // The vector holds the rows left after removal. Two twins of the removed number remain, so
    // both stay Repeated.
    std::vector<std::string> numbers = {"13800000001", "13900000002", "13900000002"};
    std::vector<NumberStatus> statuses = {S::Normal, S::Repeated, S::Repeated};
    NumberScan::AfterRemoval(Views(numbers), statuses, removed);
    EXPECT_EQ(statuses, (std::vector<NumberStatus>{S::Normal, S::Repeated, S::Repeated}));
    // Now only one twin remains, so it gets back the status its validity gives, Normal.
    numbers = {"13800000001", "13900000002"};
    statuses = {S::Normal, S::Repeated};
    NumberScan::AfterRemoval(Views(numbers), statuses, removed);
    EXPECT_EQ(statuses[1], S::Normal);

    // An abnormal twin stays abnormal.
    numbers = {"123", "13800000001"};
    statuses = {S::Abnormal, S::Normal};
    const std::vector<std::string> removedAbnormal = {"123"};
    NumberScan::AfterRemoval(Views(numbers), statuses, removedAbnormal);
    EXPECT_EQ(statuses[0], S::Abnormal);
}

// Row 4 equals rows 0 and 2 but is paired only with row 0, which becomes Repeated while row 2
// keeps Normal. Row 1 ("555") turns Abnormal, and row 3 is not rechecked.
TEST(NumberScan, RowCheckPairsWithTheFirstEqualRow) {
    const std::vector<std::string> numbers = {"13800000001", "555", "13800000001", "13900000002",
                                              "13800000001"};
    std::vector<NumberStatus> statuses = {S::Normal, S::Normal, S::Normal, S::Normal, S::None};
    const std::vector<std::size_t> rows = {4, 1};
    NumberScan::CheckRows(Views(numbers), statuses, rows);
    EXPECT_EQ(statuses, (std::vector<NumberStatus>{S::Repeated, S::Abnormal, S::Normal, S::Normal,
                                                   S::Repeated}));
}

TEST(NumberScan, FindsRepeatsInALargeList) {
    std::vector<std::string> numbers;
    // Taking i modulo 49999 makes row 49999 the only copy, of row 0, so exactly two of the 50000
    // rows repeat.
    for (int i = 0; i < 50000; ++i) numbers.push_back(std::to_string(13800000000LL + i % 49999));
    std::vector<NumberStatus> statuses;
    const auto counts = NumberScan::Scan(Views(numbers), statuses);
    EXPECT_EQ(counts.repeated, 2u);
    EXPECT_EQ(statuses[0], S::Repeated);
    EXPECT_EQ(statuses[49999], S::Repeated);
    EXPECT_EQ(statuses[1], S::Normal);
}

}  // namespace
}  // namespace mervane
