#include "records/record_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace mervane {

namespace {

constexpr std::string_view kMsgIdSection = "[MSGID]";
constexpr std::string_view kSendChannelSection = "[发送通道]";
constexpr std::string_view kRecvChannelSection = "[接收通道]";

}  // namespace

std::vector<std::string_view> RecordReader::Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

// The whole file, read straight into its string: a list reads thousands of small records.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string bytes(
        ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() + 4096);  // the file grew meanwhile
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::string Join(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += "\r\n";
        text.append(lines[i]);
    }
    return text;
}

std::string LineAt(const std::vector<std::string_view>& lines, std::size_t i) {
    return i < lines.size() ? std::string(lines[i]) : std::string();
}

// Where the closing sections begin when the file ends with them, counted from the end: the
// channel section and its value, after a message id section and its value where there is one.
// textFirst: the index of the first text line, which the closing sections never reach into.
std::size_t SendTail(const std::vector<std::string_view>& lines, std::size_t textFirst,
                     bool& withMsgId) {
    const std::size_t n = lines.size();
    withMsgId = false;
    if (n < textFirst + 3 || lines[n - 2] != kSendChannelSection) return n;
    if (n >= textFirst + 5 && lines[n - 4] == kMsgIdSection) {
        withMsgId = true;
        return n - 4;
    }
    return n - 2;
}

void ReadSendTail(const std::vector<std::string_view>& lines, Record& record) {
    constexpr std::size_t kTextFirst = 12;
    bool withMsgId = false;
    const std::size_t tail = SendTail(lines, kTextFirst, withMsgId);
    if (tail < lines.size()) {
        record.text = Join(lines, kTextFirst, tail);
        if (withMsgId) record.msgid = LineAt(lines, tail + 1);
        record.channel = LineAt(lines, lines.size() - 1);
        return;
    }
    // No closing sections at the end: the text stops at the first line that opens one.
    std::size_t i = kTextFirst;
    while (i < lines.size() && lines[i] != kMsgIdSection && lines[i] != kSendChannelSection) ++i;
    record.text = Join(lines, kTextFirst, std::min(i, lines.size()));
    if (i < lines.size() && lines[i] == kMsgIdSection) {
        record.msgid = LineAt(lines, i + 1);
        i += 2;  // the line after the identifier is the channel's section line
    }
    record.channel = LineAt(lines, i + 1);
}

void ReadReceivedTail(const std::vector<std::string_view>& lines, Record& record) {
    constexpr std::size_t kTextFirst = 10;
    const std::size_t n = lines.size();
    if (n >= kTextFirst + 3 && lines[n - 2] == kRecvChannelSection) {
        record.text = Join(lines, kTextFirst, n - 2);
        record.channel = std::string(lines[n - 1]);
        return;
    }
    std::size_t i = kTextFirst;
    while (i < n && lines[i] != kRecvChannelSection) ++i;
    record.text = Join(lines, kTextFirst, std::min(i, n));
    record.channel = LineAt(lines, i + 1);
}

}  // namespace

std::optional<Record> RecordReader::Parse(std::string_view bytes, RecordKind kind) {
    const std::vector<std::string_view> lines = Lines(bytes);
    if (lines.empty() || lines[0] != records::Header(kind)) return std::nullopt;
    Record record;
    record.time = LineAt(lines, 2);
    record.size = LineAt(lines, 4);
    if (kind == RecordKind::Received) {
        record.names = LineAt(lines, 6);
        record.numbers = LineAt(lines, 8);
        ReadReceivedTail(lines, record);
    } else {
        record.count = LineAt(lines, 6);
        record.names = LineAt(lines, 8);
        record.numbers = LineAt(lines, 10);
        ReadSendTail(lines, record);
    }
    return record;
}

std::optional<Record> RecordReader::Read(const std::filesystem::path& file, RecordKind kind) {
    const std::optional<std::string> bytes = ReadWhole(file);
    if (!bytes) return std::nullopt;
    return Parse(*bytes, kind);
}

}  // namespace mervane
