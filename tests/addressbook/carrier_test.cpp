#include "addressbook/carrier.h"

#include <gtest/gtest.h>

#include <string>

namespace mervane {
namespace {

struct CarrierCase {
    const char* number;
    const char* carrier;
    bool found;
};

TEST(CarrierOfNumber, FollowsThePrefixTable) {
    const CarrierCase cases[] = {
        {"13812345678", "中国移动", true},
        {"13412345678", "中国移动", true},
        {"15712345678", "中国移动", true},
        {"13492345678", "中国电信", true},  // 1349 is the one segment of 134 not with 中国移动
        {"13419345678", "中国移动", true},  // the 9 must be the fourth digit
        {"14712345678", "中国移动", true},
        {"18812345678", "中国移动", true},
        {"14512345678", "中国联通", true},
        {"13012345678", "中国联通", true},
        {"18612345678", "中国联通", true},
        {"13312345678", "中国电信", true},
        {"18112345678", "中国电信", true},
        {"17012345678", "未知", false},
        {"19912345678", "未知", false},
        {"010123456", "未知", false},
        {"13", "未知", false},
        {"", "未知", false},
    };
    for (const CarrierCase& c : cases) {
        std::string carrier = "stale";
        EXPECT_EQ(CarrierOfNumber(c.number, carrier), c.found) << c.number;
        EXPECT_EQ(carrier, c.carrier) << c.number;
    }
}

TEST(CarrierOfNumber, LooksOnlyAtTheLeadingDigits) {
    // The carrier ignores length and the rest of the number: the validity check is elsewhere.
    std::string carrier;
    EXPECT_TRUE(CarrierOfNumber("1349", carrier));
    EXPECT_EQ(carrier, "中国电信");
    EXPECT_TRUE(CarrierOfNumber("138abc", carrier));
    EXPECT_EQ(carrier, "中国移动");
    EXPECT_FALSE(CarrierOfNumber(" 13812345678", carrier));
    EXPECT_EQ(carrier, "未知");
}

}  // namespace
}  // namespace mervane
