#include "records/record_table.h"

#include <gtest/gtest.h>

namespace mervane {
namespace {

TEST(RecordTableTest, NamesAndNumbersAreCutAfterTheirFifthComma) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a,b,c,d,e", "a,b,c,d,e"},        // four commas: shown whole
        {"a,b,c,d,e,f", "a,b,c,d,e,..."},  // five: cut after the fifth
        {"甲,乙,丙,丁,戊,己,庚", "甲,乙,丙,丁,戊,..."},
        {",,,,,,", ",,,,,..."},  // empty places count as names
    };
    for (const auto& [joined, shown] : cases) {
        EXPECT_EQ(RecordTable::CutForDisplay(joined), shown) << joined;
        EXPECT_EQ(RecordTable::IsCut(RecordTable::CutForDisplay(joined)),
                  std::string(joined) != shown)
            << joined;
    }
}

}  // namespace
}  // namespace mervane
