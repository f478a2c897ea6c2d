/*
 * Builds the columns and rows of the two record lists. Columns derives every width from a tenth of
 * the list's client width. SendRow and ReceivedRow lay out a read record's fields in the order of
 * the header's column constants, with item data one below the shown number. Send rows shorten long
 * name and number lists with CutForDisplay, and IsCut spots that by the appended ellipsis.
 * KindOfSendRow reads the kind back from a send row's kind cell, and that kind chooses the folder
 * of the row's file.
 */
#include "records/record_table.h"

namespace mervane {

namespace {

using A = ColumnAlign;

constexpr int kCutAfterCommas = 5;
constexpr const char* kEllipsis = "...";

}  // namespace

std::vector<ListColumn> RecordTable::Columns(RecordList list, int clientWidth) {
    // Example: a client width of 1000 gives a = 100, so the send list's number column is 68, its
    // narrow columns 84, its text column 230 and its file column 180.
    const int a = clientWidth / 10;
    if (list == RecordList::Send) {
        const int b = a - 16;
        return {{"编号", a - 32, A::Centre}, {"信息类型", b, A::Centre},
                {"接收人", a + 30, A::Left}, {"接收手机", a + 30, A::Left},
                {"接收人数", b, A::Right},   {"彩信标题/短信内容", 2 * a + 30, A::Left},
                {"信息大小", b, A::Right},   {"发送时间", a + 56, A::Left},
                {"发送通道", b, A::Centre},  {"日志文件", a + 80, A::Left}};
    }
    return {{"编号", a - 16, A::Left},
            {"信息类型", a - 8, A::Centre},
            {"发信人", a, A::Left},
            {"发送手机", a + 24, A::Left},
            {"彩信标题/短信内容", 4 * a + 20, A::Left},
            {"信息大小", a - 16, A::Right},
            {"接收时间", a + 56, A::Left},
            {"接收通道", a - 8, A::Centre},
            {"日志文件", a + 80, A::Left}};
}

std::string RecordTable::CutForDisplay(const std::string& joined) {
    int commas = 0;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        // The cut keeps the fifth comma itself: "1,2,3,4,5,6" has its fifth comma at index 9,
        // giving "1,2,3,4,5,...". A text with fewer than five commas is returned whole.
        if (joined[i] == ',' && ++commas == kCutAfterCommas)
            return joined.substr(0, i + 1) + kEllipsis;
    }
    return joined;
}

bool RecordTable::IsCut(const std::string& shown) {
    // This only looks at the shown text, so any cell that contains the ellipsis counts.
    return shown.find(kEllipsis) != std::string::npos;
}

RecordKind RecordTable::KindOfSendRow(const ListRow& row) {
    // A row with too few cells, or a kind cell other than the SMS word, is taken as MMS.
    return row.cells.size() > kSendKind &&
                   row.cells[kSendKind] == records::KindWord(RecordKind::Sms)
               ? RecordKind::Sms
               : RecordKind::Mms;
}

ListRow RecordTable::SendRow(const RecordEntry& entry, RecordKind kind, int number) {
    const Record& r = entry.record;
    ListRow row;
    // Only names and numbers are cut. The text column shows the record's text in full.
    row.cells = {std::to_string(number),
                 records::KindWord(kind),
                 CutForDisplay(r.names),
                 CutForDisplay(r.numbers),
                 r.count,
                 r.text,
                 r.size,
                 r.time,
                 r.channel,
                 entry.fileName};
    row.data = number - 1;
    return row;
}

ListRow RecordTable::ReceivedRow(const RecordEntry& entry, int number) {
    const Record& r = entry.record;
    ListRow row;
    row.cells = {std::to_string(number),
                 records::KindWord(RecordKind::Received),
                 r.names,
                 r.numbers,
                 r.text,
                 r.size,
                 r.time,
                 r.channel,
                 entry.fileName};
    row.data = number - 1;
    return row;
}

}  // namespace mervane
