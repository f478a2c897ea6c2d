/*
 * Loads a CSV file as a single sheet. The constructor brings the bytes to GBK: input with a UTF-8
 * byte order mark, or valid UTF-8 with high bytes, is converted, and anything else is kept as is.
 * ReadGrid then splits the text into rows of fields, handling double-quoted fields and CR, LF or
 * CRLF line ends.
 */
#include "sheets/csv_book.h"

#include "common/gbk.h"

namespace mervane {

namespace {

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // more is the count of continuation bytes the lead byte announces; 4 marks a byte that
        // cannot start a sequence (a stray continuation byte or 0xF8 and above).
        std::size_t more = c < 0x80             ? 0
                           : (c & 0xE0) == 0xC0 ? 1
                           : (c & 0xF0) == 0xE0 ? 2
                           : (c & 0xF8) == 0xF0 ? 3
                                                : 4;
        // Leads 0xC0 and 0xC1 could only start overlong forms. A sequence that runs past the end
        // fails the whole text.
        if (more == 4 || (more == 1 && c < 0xC2) || i + more >= text.size()) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::string AsGbk(std::string bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // After the byte order mark the text is converted without the IsUtf8 check.
    if (bytes.starts_with(kBom)) return gbk::FromUtf8(std::string_view(bytes).substr(kBom.size()));
    // Pure ASCII is returned unchanged; text with high bytes that is not valid UTF-8 is taken as
    // GBK already.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return IsUtf8(bytes) ? gbk::FromUtf8(bytes) : bytes;
    return bytes;
}

}  // namespace

CsvBook::CsvBook(std::string bytes, std::string sheetName)
    : m_text(AsGbk(std::move(bytes))), m_name(std::move(sheetName)) {}

bool CsvBook::ReadGrid(std::size_t index, CellGrid& grid, std::string& error) {
    grid.clear();
    if (index != 0) {
        error = "a .csv file holds one sheet";
        return false;
    }
    // GBK trail bytes are 0x40 and above, so the quote, comma, CR and LF bytes are never part of
    // a double-byte character and the text splits byte by byte.
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool lineHasText = false;
    const std::string& t = m_text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < t.size() && t[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens quoting anywhere in a field, e.g. x"y,z"w reads as the one field xy,zw.
        if (c == '"') {
            quoted = true;
            lineHasText = true;
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
            lineHasText = true;
        } else if (c == '\n' || c == '\r') {
            // A lone CR ends a row, and so does CRLF taken as one break. A blank line still adds a
            // row holding one empty field.
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
            row.push_back(std::move(field));
            field.clear();
            grid.push_back(std::move(row));
            row.clear();
            lineHasText = false;
        } else {
            field += c;
            lineHasText = true;
        }
    }
    // A last line with no line end is kept only if it had text, so a trailing newline adds no
    // empty row.
    if (lineHasText) {
        row.push_back(std::move(field));
        grid.push_back(std::move(row));
    }
    // Malformed input is never an error: an unclosed quote simply takes the rest of the text into
    // its field.
    return true;
}

}  // namespace mervane
