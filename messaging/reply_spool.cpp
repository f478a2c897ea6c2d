/*
 * Keeps the waiting replies in a line-based file in the program folder's LogMMSFile folder. Read
 * turns each newline-ended line of six fields into a reply. Write rewrites the whole file through
 * an atomic replace, or removes it when nothing waits.
 */
#include "messaging/reply_spool.h"

#include <charconv>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/files.h"
#include "messaging/spool_fields.h"

namespace mervane {

std::filesystem::path ReplySpool::InProgramFolder(const std::filesystem::path& programFolder) {
    return programFolder / "LogMMSFile" / "Replies.spool";
}

std::deque<WaitingReply> ReplySpool::Read() const {
    std::deque<WaitingReply> replies;
    const std::optional<std::string> bytes = files::ReadFile(m_file);
    if (!bytes) return replies;
    std::size_t start = 0;
    // Only lines ended by a newline are read, so a tail without one is dropped; lines that do not
    // split into six fields are skipped.
    for (std::size_t end; (end = bytes->find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> f =
            spool::Fields(std::string_view(*bytes).substr(start, end - start));
        if (f.size() != 6) continue;
        int channel = -1;
        // A channel field that is not a number leaves the channel at -1.
        std::from_chars(f[5].data(), f[5].data() + f[5].size(), channel);
        replies.push_back({{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3])},
                           f[4] == "1",
                           channel});
    }
    return replies;
}

bool ReplySpool::Write(const std::deque<WaitingReply>& replies) const {
    if (replies.empty()) {
        std::error_code error;
        std::filesystem::remove(m_file, error);
        // Success means no file is left, so a spool that never existed counts as removed.
        return !files::FileExists(m_file);
    }
    std::string bytes;
    for (const WaitingReply& r : replies) {
        const ReceivedMessage& m = r.message;
        bytes += spool::Line({m.mobile, m.content, m.time, m.destId, r.namesSend ? "1" : "0",
                              std::to_string(r.channel)});
    }
    return files::AtomicReplace(m_file, bytes);
}

}  // namespace mervane
