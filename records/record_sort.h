#pragma once

#include <string_view>

#include "records/record_table.h"
#include "shell/controls.h"

namespace mervane {

// Sorting the record lists by a clicked column: numbers as numbers, sizes by unit and then value
// (every "B" before every "K"), times field by field, file names by stamp and then k, other
// texts byte by byte.
class RecordSort {
public:
    // The state of one list: the column of the last sort and its direction.
    struct State {
        int column = 0;
        bool ascending = true;
        // A click on the sort column reverses the direction; another column sorts ascending.
        void Click(int clicked) {
            ascending = clicked == column ? !ascending : true;
            column = clicked;
        }
    };
    // What a freshly filled list counts as sorted by.
    static State Initial(RecordList list);

    // Negative, zero or positive as a sorts before, with or after b in ascending order.
    static int Compare(RecordList list, int column, std::string_view a, std::string_view b);
    // Sorts the rows (equal rows keep their order), then numbers them 1 … n and sets each row's
    // item data to its index.
    static void Sort(ListModel& model, RecordList list, const State& state);
    // Numbers column 0 as 1 … n and the item data as the index.
    static void Renumber(ListModel& model);
};

}  // namespace mervane
