/*
 * Turns a text file's bytes into CR LF lines, and puts text into an editor's selection without
 * splitting a double-byte GBK character or going past a byte limit.
 */
#include "mms/editor_insertion.h"

#include <algorithm>

#include "common/gbk.h"
#include "shell/controls.h"

namespace mervane {

std::string LinesOfTextFile(std::string_view bytes) {
    std::string lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.append(line).append("\r\n");
        // A last line with no '\n' still gets CR LF. A trailing '\n' ends the loop without adding
        // an empty line, so "a\n" gives "a\r\n".
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    }
    return lines;
}

void InsertAtCaret(ControlState& editor, std::string_view text, std::size_t maxBytes) {
    const auto at = [&](int offset) {
        // An offset is clamped to 0..size and then cut back by gbk::CutBytes, so a selection edge
        // inside a double-byte character moves to that character's start.
        const std::size_t n = std::min<std::size_t>(std::max(offset, 0), editor.text.size());
        return gbk::CutBytes(editor.text, n).size();
    };
    const std::size_t start = at(std::min(editor.selStart, editor.selEnd));
    const std::size_t end = at(std::max(editor.selStart, editor.selEnd));
    const std::string before = editor.text.substr(0, start);
    const std::string after = editor.text.substr(end);
    // This is the room left for the new text once the kept text is counted. It is zero, never
    // negative, when before and after already fill maxBytes. With maxBytes 100 and 90 bytes kept,
    // at most 10 bytes go in.
    const std::size_t room = maxBytes - std::min(maxBytes, before.size() + after.size());
    const std::string inserted = gbk::Cut(text, room);
    editor.text = before + inserted + after;
    editor.selStart = editor.selEnd = static_cast<int>(before.size() + inserted.size());
}

}  // namespace mervane
