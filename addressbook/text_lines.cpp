/*
 * Turns the bytes of an outside text file into GBK lines. ToGbk drops a UTF-8 byte-order mark and
 * passes pure ASCII unchanged. It converts text that passes the UTF-8 check and assumes anything
 * else is already GBK. Split cuts at LF, trims each line and keeps only non-empty ones. ReadFile
 * chains the two.
 */
#include "addressbook/text_lines.h"

#include <algorithm>

#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// Checks only the lead-byte length pattern and that each continuation byte has 10 as its top bits.
// For example, 0xE4 announces three bytes, so the next two must lie in 0x80..0xBF.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80           ? 1
                                   : (c >> 5) == 0x6  ? 2
                                   : (c >> 4) == 0xE  ? 3
                                   : (c >> 3) == 0x1E ? 4
                                                      : 0;
        // A sequence cut off at the end of the text also fails.
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

std::vector<std::string> TextLines::Split(std::string_view gbkText) {
    std::vector<std::string> lines;
    while (!gbkText.empty()) {
        const std::size_t end = gbkText.find('\n');
        const std::string_view line = gbk::Trim(gbkText.substr(0, end));
        // Lines that are empty after trimming are dropped, so blank lines never become phrases or
        // numbers.
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        gbkText.remove_prefix(end + 1);
    }
    return lines;
}

std::string TextLines::ToGbk(std::string_view bytes) {
    // The three bytes are the UTF-8 byte-order mark.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    // Plain ASCII (a list of numbers) is the same in both: no conversion needed.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    return IsUtf8(bytes) ? gbk::FromUtf8(bytes) : std::string(bytes);
}

std::optional<std::vector<std::string>> TextLines::ReadFile(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = files::ReadFile(file);
    if (!bytes) return std::nullopt;
    return Split(ToGbk(*bytes));
}

}  // namespace mervane
