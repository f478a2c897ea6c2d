#pragma once

#include <string>
#include <vector>

#include "records/record_folder.h"
#include "shell/controls.h"

namespace mervane {

// The two record lists: which list, its columns and one row per record.
enum class RecordList { Send, Received };

class RecordTable {
public:
    // Columns of the send list.
    static constexpr int kSendNumber = 0, kSendKind = 1, kSendNames = 2, kSendNumbers = 3,
                         kSendCount = 4, kSendText = 5, kSendSize = 6, kSendTime = 7,
                         kSendChannel = 8, kSendFile = 9;
    // Columns of the received list.
    static constexpr int kRecvNumber = 0, kRecvKind = 1, kRecvName = 2, kRecvSender = 3,
                         kRecvText = 4, kRecvSize = 5, kRecvTime = 6, kRecvChannel = 7,
                         kRecvFile = 8;

    // Titles, alignment and widths from the list's client width.
    static std::vector<ListColumn> Columns(RecordList list, int clientWidth);
    // A row numbered number (shown as "%d"; item data number - 1).
    static ListRow SendRow(const RecordEntry& entry, RecordKind kind, int number);
    static ListRow ReceivedRow(const RecordEntry& entry, int number);
    // Names and numbers are cut after their fifth comma, with "..." added.
    static std::string CutForDisplay(const std::string& joined);
    // True when a shown names text was cut.
    static bool IsCut(const std::string& shown);
    // The record kind a send row stands for (its column 1).
    static RecordKind KindOfSendRow(const ListRow& row);
};

}  // namespace mervane
