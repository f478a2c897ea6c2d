/*
 * Converts text between the core's GBK byte strings and Qt strings, swaps CR LF and LF for
 * multi-line editors, and maps caret positions between GBK byte counts and UTF-16 units.
 */
#include "gui/text.h"

#include <algorithm>

#include "common/gbk.h"

namespace mervane {

QString FromGbk(const std::string& gbk) { return QString::fromStdString(gbk::ToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

std::string ToGbk(const QString& text, std::size_t maxBytes) {
    return gbk::Cut(ToGbk(text), maxBytes);
}

QString FromGbkLines(const std::string& gbk) {
    return FromGbk(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The copy is needed because QString::replace edits in place and the argument is const.
std::string ToGbkLines(const QString& text) {
    QString lines = text;
    return ToGbk(lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

int GbkOffset(const QString& text, int position) {
    return static_cast<int>(ToGbk(text.left(position)).size());
}

// Example: text "a\nb" at position 2 converts "a\n" to "a\r\n", giving byte offset 3.
int GbkLinesOffset(const QString& text, int position) {
    return static_cast<int>(ToGbkLines(text.left(position)).size());
}

// A negative offset is clamped to zero; the result is the UTF-16 length of the converted prefix.
int QtOffset(const std::string& gbk, int offset) {
    std::string_view before = gbk::CutBytes(gbk, static_cast<std::size_t>(std::max(offset, 0)));
    // An offset between CR and LF stands before the line end.
    if (before.ends_with('\r')) before.remove_suffix(1);
    return static_cast<int>(FromGbkLines(std::string(before)).size());
}

}  // namespace mervane
