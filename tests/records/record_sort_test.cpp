/*
 * Checks RecordSort. Compare orders two cell texts of one column by what that column holds in the
 * send or received list, returning -1, 0 or 1. State.Click chooses the sort column and direction,
 * and Sort applies it to a ListModel.
 */
#include "records/record_sort.h"

#include <gtest/gtest.h>

namespace mervane {
namespace {

TEST(RecordSortTest, ColumnsCompareByTheirKind) {
    struct Case {
        RecordList list;
        int column;
        const char* a;
        const char* b;
        int expected;
    };
    const RecordList S = RecordList::Send, R = RecordList::Received;
    // Send columns 0 and 4 and received column 0 compare as numbers, so 007 equals 7. Sizes put
    // every B before every K, then compare the number. Times compare field by field, so unpadded
    // parts still order, and file names order by stamp, then counter. Column 3 of both lists is
    // plain text, so 10 sorts before 9 and 139 after 1380.
    const Case cases[] = {
        {S, 0, "2", "10", -1},  // numbers as numbers
        {S, 4, "9", "10", -1},
        {S, 4, "007", "7", 0},
        {S, 6, "900B", "1K", -1},  // every B before every K
        {S, 6, "2K", "10K", -1},
        {S, 6, "1000B", "1K", -1},
        {S, 7, "2012-08-21 09:30:05", "2012-08-21 10:00:00", -1},
        {S, 7, "2012-8-9 9:05:00", "2012-08-21 09:30:05", -1},  // times field by field
        {S, 9, "20120821093005_2.txt", "20120821093005_10.txt", -1},
        {S, 9, "20120821093006_1.txt", "20120821093005_10.txt", 1},
        {S, 2, "b", "a", 1},  // other texts byte by byte
        {S, 3, "10", "9", -1},
        {R, 0, "2", "10", -1},
        {R, 5, "9B", "10B", -1},
        {R, 6, "2012-08-21 09:30:05", "2012-08-21 09:30:05", 0},
        {R, 8, "20120821093005_9.txt", "20120821093005_10.txt", -1},
        {R, 3, "139", "1380", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordSort::Compare(c.list, c.column, c.a, c.b), c.expected)
            << c.column << " " << c.a << " " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(RecordSort::Compare(c.list, c.column, c.b, c.a), -c.expected) << c.column;
    }
}

TEST(RecordSortTest, AClickOnTheSortColumnReversesAndAnotherSortsAscending) {
    // Initial gives column 7 ascending, so the first click makes it descending. A click on another
    // column switches to that column, ascending.
    RecordSort::State send = RecordSort::Initial(RecordList::Send);
    send.Click(7);  // a fresh list counts as ascending by send time
    EXPECT_FALSE(send.ascending);
    send.Click(7);
    EXPECT_TRUE(send.ascending);
    send.Click(6);
    EXPECT_TRUE(send.ascending);
    EXPECT_EQ(send.column, 6);

    ListModel model;
    for (const char* size : {"1K", "900B", "12K", "3K"})
        model.rows.push_back({{"x", "短信", "", "", "1", "", size}, 0});
    // Sorting descending by size also rewrites the numbering cell and the row data to the new
    // positions, 1 to 4 and 0 to 3, though every row started as x and 0.
    RecordSort::Sort(model, RecordList::Send, {6, false});
    std::vector<std::string> sizes, numbers;
    for (const ListRow& row : model.rows) {
        sizes.push_back(row.cells[6]);
        numbers.push_back(row.cells[0] + "/" + std::to_string(row.data));
    }
    EXPECT_EQ(sizes, (std::vector<std::string>{"12K", "3K", "1K", "900B"}));
    EXPECT_EQ(numbers, (std::vector<std::string>{"1/0", "2/1", "3/2", "4/3"}));
}

}  // namespace
}  // namespace mervane
