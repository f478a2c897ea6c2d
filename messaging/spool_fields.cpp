/*
 * Turns a list of text fields into one tab-separated line and back. Line escapes backslash, tab,
 * CR and LF so that a record is always one line ending in "\n". Fields undoes that escaping, so
 * Fields(Line(f)) gives f again once the caller strips the final newline.
 */
#include "messaging/spool_fields.h"

namespace mervane::spool {

std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Line({"a\tb","c"}) gives "a\\tb\tc\n": the tab inside the field is escaped and the
        // separating tab is not.
        if (i) line += '\t';
        for (char c : fields[i]) {
            switch (c) {
                case '\\':
                    line += "\\\\";
                    break;
                case '\t':
                    line += "\\t";
                    break;
                case '\r':
                    line += "\\r";
                    break;
                case '\n':
                    line += "\\n";
                    break;
                default:
                    line += c;
                    break;
            }
        }
    }
    return line + "\n";
}

std::vector<std::string> Fields(std::string_view line) {
    // An empty line yields one empty field, never none.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // An unknown escape keeps the character after the backslash, and a backslash at the
            // very end stays literal. A raw "\n" is not special here, so the caller must strip the
            // line's newline first.
            const char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace mervane::spool
