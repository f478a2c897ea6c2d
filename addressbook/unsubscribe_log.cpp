/*
 * Appends records to Parameter/unsubscribe.log in the program folder and reads their numbers back.
 * Each record is one line of four tab-separated fields ending in CR LF. Escape turns backslash,
 * TAB, CR and LF into two-character escapes, so no field holds a raw separator. Numbers splits
 * lines at LF and takes the text between the first two tabs.
 */
#include "addressbook/unsubscribe_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

UnsubscribeLog::UnsubscribeLog(const std::filesystem::path& programFolder)
    : m_file(programFolder / "Parameter" / "unsubscribe.log") {}

std::string UnsubscribeLog::Escape(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A GBK lead byte and the byte after it are copied as a pair. A trail byte can equal a
        // backslash (0x5C), and escaping it would break the character.
        if (gbk::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < field.size()) {
            out += c;
            out += field[++i];
            continue;
        }
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

bool UnsubscribeLog::Append(const Entry& entry) const {
    const std::string line = Escape(entry.time14) + '\t' + Escape(entry.number) + '\t' +
                             Escape(entry.text) + '\t' + Escape(entry.groupFile) + "\r\n";
    // O_APPEND puts every write at the current end of the file. O_CREAT makes the log on first
    // use.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const ssize_t written = ::write(fd, line.data(), line.size());
    const bool closed = ::close(fd) == 0;
    // Success needs the whole line in one write and a clean close; a short write reports failure.
    return written == static_cast<ssize_t>(line.size()) && closed;
}

std::unordered_set<std::string> UnsubscribeLog::Numbers() const {
    std::unordered_set<std::string> numbers;
    const std::optional<std::string> bytes = files::ReadFile(m_file);
    // A missing or unreadable log gives an empty set.
    if (!bytes) return numbers;
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // No field holds a raw TAB, so the number is what lies between the first two.
        const std::size_t first = line.find('\t');
        if (first != std::string_view::npos) {
            const std::size_t second = line.find('\t', first + 1);
            // A line with fewer than two tabs gives no number. The number comes out as stored,
            // that is still escaped.
            if (second != std::string_view::npos)
                numbers.emplace(line.substr(first + 1, second - first - 1));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return numbers;
}

}  // namespace mervane
