#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mervane {

// The three kinds of record file. Each lives in its own working folder and opens with its own
// header line.
enum class RecordKind { Mms, Sms, Received };

// The fields of one record file as they are stored (GBK). A received-message record keeps the
// sender's name in names and the sender's number in numbers; it has no count and no msgid.
struct Record {
    std::string time;     // "YYYY-MM-DD hh:mm:ss"
    std::string size;     // "%dK" or "%dB"
    std::string count;    // send records: "%d"
    std::string names;    // joined by ","
    std::string numbers;  // joined by ","
    std::string text;     // subject or message text, lines joined by CR LF
    std::string msgid;    // send records of channels that return one
    std::string channel;  // extension number (send) or channel text (received)
};

namespace records {

// The folder of a kind below the program folder (GBK = ASCII here).
const char* FolderName(RecordKind kind);
std::filesystem::path Folder(const std::filesystem::path& programFolder, RecordKind kind);
// The first line of every file of the kind.
const char* Header(RecordKind kind);
// "短信" or "彩信": the word the send list shows for the kind (received messages are "短信").
const char* KindWord(RecordKind kind);

// The parts of a record file name "YYYYMMDDhhmmss_k.txt"; a name of another form has k -1 and
// its whole stem as stamp, so that it still has a place in the order.
struct NameKey {
    std::string stamp;
    std::int64_t k = -1;
    auto operator<=>(const NameKey&) const = default;
};
NameKey KeyOfName(std::string_view fileName);
// Older first: the stamp, then k as a number.
bool NameLess(std::string_view a, std::string_view b);

}  // namespace records
}  // namespace mervane
