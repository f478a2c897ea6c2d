/*
 * Maps each record kind to its working folder, its header line and the word the list shows for it.
 * It also splits a record file name into a stamp and a number k. KeyOfName builds that key, and
 * NameLess uses it to order names oldest first.
 */
#include "records/record.h"

#include <charconv>

namespace mervane::records {

const char* FolderName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Mms:
            return "SendMMSFile/SendMMSFile";
        case RecordKind::Sms:
            return "SendSMSFile";
        case RecordKind::Received:
            return "RecvSMSFile";
    }
    // Reached only for a value outside the three enumerators, which gets an empty name.
    return "";
}

std::filesystem::path Folder(const std::filesystem::path& programFolder, RecordKind kind) {
    return programFolder / FolderName(kind);
}

const char* Header(RecordKind kind) {
    switch (kind) {
        case RecordKind::Mms:
            return "[Zorvant发送彩信日志]";
        case RecordKind::Sms:
            return "[Zorvant发送短信日志]";
        case RecordKind::Received:
            return "[Zorvant接收短信日志]";
    }
    return "";
}

const char* KindWord(RecordKind kind) { return kind == RecordKind::Mms ? "彩信" : "短信"; }

NameKey KeyOfName(std::string_view fileName) {
    std::string_view stem = fileName;
    // The suffix test is case-sensitive, so "a_1.TXT" keeps its ".TXT" and its k stays -1.
    if (stem.size() >= 4 && stem.substr(stem.size() - 4) == ".txt") stem.remove_suffix(4);
    const std::size_t bar = stem.rfind('_');
    // The check bar + 1 < size rules out a name ending in '_', which would leave k with no digits.
    if (bar != std::string_view::npos && bar + 1 < stem.size()) {
        std::int64_t k = 0;
        const char* first = stem.data() + bar + 1;
        const char* last = stem.data() + stem.size();
        // Every byte after the last '_' must be a digit for k to count. "20120821093005_12.txt"
        // gives stamp "20120821093005" and k 12, while "x_1a.txt" fails the end check and keeps
        // the whole stem "x_1a" with k -1.
        const auto [end, ec] = std::from_chars(first, last, k);
        if (ec == std::errc() && end == last && k >= 0)
            return {std::string(stem.substr(0, bar)), k};
    }
    return {std::string(stem), -1};
}

bool NameLess(std::string_view a, std::string_view b) {
    const NameKey ka = KeyOfName(a), kb = KeyOfName(b);
    // Names with equal keys, such as "a_01.txt" and "a_1.txt" (both k 1), fall back to byte order
    // so that the order stays strict.
    if (ka != kb) return ka < kb;
    return a < b;
}

}  // namespace mervane::records
