/*
 * Tests conversions between 14-digit local timestamps, std::tm, time_t and display text, and the
 * checking of such timestamps.
 */
#include "common/timestamp.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mervane::timestamp;

namespace {

TEST(Timestamp, FormatsAndParsesLocalTime) {
    std::tm tm{};
    tm.tm_year = 2012 - 1900;
    // tm_mon counts from 0, so 7 prints as 08; tm_year counts from 1900.
    tm.tm_mon = 7;
    tm.tm_mday = 21;
    tm.tm_hour = 9;
    tm.tm_min = 30;
    tm.tm_sec = 5;
    EXPECT_EQ(Format14(tm), "20120821093005");

    auto t = ToTimeT("20120821093005");
    ASSERT_TRUE(t);
    EXPECT_EQ(Format14(*t), "20120821093005");
    EXPECT_EQ(FormatDisplay(*t), "2012-08-21 09:30:05");

    std::string now = Now14();
    ASSERT_EQ(now.size(), 14u);
    auto parsed = ToTimeT(now);
    ASSERT_TRUE(parsed);
    // A margin of 2 seconds allows for the time between the two clock reads.
    EXPECT_LE(std::abs(static_cast<long>(*parsed - std::time(nullptr))), 2);
}

TEST(Timestamp, ParseValidates) {
    auto ok = Parse14("20000229235959");  // leap day of a leap century
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->tm_year, 100);
    EXPECT_EQ(ok->tm_mon, 1);
    EXPECT_EQ(ok->tm_mday, 29);
    EXPECT_EQ(ok->tm_sec, 59);
    // In turn: 1900 is no leap year, February 30, month 13, day 0, hour 24, minute 60, second 60,
    // 13 and 15 digits, separators, a letter, empty text.
    for (const char* bad : {"19000229000000", "20120230000000", "20121301000000", "20120100000000",
                            "20120101240000", "20120101006000", "20120101000060", "2012010100000",
                            "201201010000000", "2012-01-01 000", "2012010100000a", ""})
        EXPECT_FALSE(Parse14(bad)) << bad;
}

TEST(Timestamp, WireTimeIsPositional) {
    EXPECT_EQ(FormatWireTime("20120821093005"), "2012-08-21 09:30:05");
    EXPECT_EQ(FormatWireTime(""), "");
    EXPECT_EQ(FormatWireTime("201208210930"), "2012-08-21 09:30:");
    // The output is cut by position: a short input leaves missing parts empty while the separators
    // stay.
    EXPECT_EQ(FormatWireTime("20120"), "2012-0- ::");
}

}  // namespace
