/*
 * Orders the rows of the send and received lists by one column. RuleOf picks the comparison for
 * the column: number, size, time, file name or plain bytes. Compare applies it, and Sort runs a
 * stable sort in the chosen direction. Renumber then rewrites each row's first cell and data to
 * the row's new position.
 */
#include "records/record_sort.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace mervane {

namespace {

enum class Rule { Text, Number, Size, Time, FileName };

// Columns not named in the switches, including any out of range, compare as plain bytes.
Rule RuleOf(RecordList list, int column) {
    using T = RecordTable;
    if (list == RecordList::Send) {
        switch (column) {
            case T::kSendNumber:
            case T::kSendCount:
                return Rule::Number;
            case T::kSendSize:
                return Rule::Size;
            case T::kSendTime:
                return Rule::Time;
            case T::kSendFile:
                return Rule::FileName;
            default:
                return Rule::Text;
        }
    }
    switch (column) {
        case T::kRecvNumber:
            return Rule::Number;
        case T::kRecvSize:
            return Rule::Size;
        case T::kRecvTime:
            return Rule::Time;
        case T::kRecvFile:
            return Rule::FileName;
        default:
            return Rule::Text;
    }
}

// Keeps every result at -1, 0 or 1, so multiplying by the direction in Sort stays in range.
int Sign(std::int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// The decimal value a text starts with (blanks and a sign allowed first), 0 for none; too
// large values stay at the limit.
std::int64_t DecimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    // kMax leaves room for one more digit. Once the value reaches it, further digits are dropped,
    // so a twenty-digit text stops near the limit instead of overflowing.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value < kMax ? value * 10 + (text[i] - '0') : value;
    return negative ? -value : value;
}

int CompareNumbers(std::string_view a, std::string_view b) {
    const std::int64_t va = DecimalValue(a), vb = DecimalValue(b);
    return va < vb ? -1 : va > vb ? 1 : 0;
}

int CompareSizes(std::string_view a, std::string_view b) {
    // Sizes end in "K" or "B". Comparing that last byte first puts every "B" size before every "K"
    // size, and the numbers decide only within one unit: "900B" < "1K" < "12K". An empty size
    // sorts first.
    const unsigned char ua = a.empty() ? 0 : static_cast<unsigned char>(a.back());
    const unsigned char ub = b.empty() ? 0 : static_cast<unsigned char>(b.back());
    if (ua != ub) return ua < ub ? -1 : 1;
    return CompareNumbers(a, b);
}

// Times compare field by field as numbers, so "2012-8-9 9:05:00" sorts where it belongs among
// "2012-08-21 09:30:05".
int CompareTimes(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    // Moves to the next run of digits and reads it. Growth stops near 10^12, so a long run of
    // digits cannot overflow.
    auto next = [](std::string_view t, std::size_t& p, std::int64_t& v) {
        while (p < t.size() && (t[p] < '0' || t[p] > '9')) ++p;
        if (p >= t.size()) return false;
        v = 0;
        for (; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p)
            v = v < 100'000'000'000LL ? v * 10 + (t[p] - '0') : v;
        return true;
    };
    for (;;) {
        std::int64_t va = 0, vb = 0;
        const bool ha = next(a, i, va), hb = next(b, j, vb);
        // A text that runs out of numbers first sorts first. When both run out with every field
        // equal, bytes decide, so "2012-08-09" sorts before "2012-8-9".
        if (!ha || !hb) return ha == hb ? CompareBytes(a, b) : (ha ? 1 : -1);
        if (va != vb) return va < vb ? -1 : 1;
    }
}

int CompareFileNames(std::string_view a, std::string_view b) {
    // NameLess is only a less-than test, so it is asked both ways to tell equal from greater.
    return records::NameLess(a, b) ? -1 : records::NameLess(b, a) ? 1 : 0;
}

}  // namespace

RecordSort::State RecordSort::Initial(RecordList list) {
    return list == RecordList::Send ? State{RecordTable::kSendTime, true}
                                    : State{RecordTable::kRecvSize, true};
}

int RecordSort::Compare(RecordList list, int column, std::string_view a, std::string_view b) {
    switch (RuleOf(list, column)) {
        case Rule::Number:
            return CompareNumbers(a, b);
        case Rule::Size:
            return CompareSizes(a, b);
        case Rule::Time:
            return CompareTimes(a, b);
        case Rule::FileName:
            return CompareFileNames(a, b);
        case Rule::Text:
            break;
    }
    return CompareBytes(a, b);
}

void RecordSort::Sort(ListModel& model, RecordList list, const State& state) {
    const int column = state.column;
    const int direction = state.ascending ? 1 : -1;
    // A row too short for the column reads as an empty cell, which sorts first under the byte,
    // time and size rules.
    auto cell = [column](const ListRow& row) -> std::string_view {
        return column >= 0 && static_cast<std::size_t>(column) < row.cells.size()
                   ? std::string_view(row.cells[column])
                   : std::string_view();
    };
    // stable_sort keeps the previous order among rows with equal cells, so an earlier sort acts as
    // the tie-break.
    std::stable_sort(model.rows.begin(), model.rows.end(), [&](const ListRow& x, const ListRow& y) {
        // A descending sort negates the compare result rather than swapping the arguments; equal
        // rows give 0 either way and keep their order.
        return direction * Compare(list, column, cell(x), cell(y)) < 0;
    });
    Renumber(model);
}

void RecordSort::Renumber(ListModel& model) {
    for (std::size_t i = 0; i < model.rows.size(); ++i) {
        ListRow& row = model.rows[i];
        // Column 0 holds the 1-based number the list shows, and data holds the 0-based index, so
        // after any sort row i carries data i.
        if (!row.cells.empty()) row.cells[0] = std::to_string(i + 1);
        row.data = static_cast<std::int64_t>(i);
    }
}

}  // namespace mervane
