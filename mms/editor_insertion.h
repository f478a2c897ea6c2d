#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mervane {

struct ControlState;

// A text file as lines for an editor: every line, whatever it ended in, followed by CR LF.
std::string LinesOfTextFile(std::string_view bytes);

// Puts text at an editor's caret in place of its selection (byte offsets, never inside a
// double-byte character) and moves the caret behind it. The editor holds at most maxBytes:
// text beyond that is cut.
void InsertAtCaret(ControlState& editor, std::string_view text, std::size_t maxBytes);

}  // namespace mervane
