#pragma once

#include <QString>
#include <cstddef>
#include <string>

// The one crossing between the core's GBK strings and Qt's UTF-16.
namespace mervane {

QString FromGbk(const std::string& gbk);
std::string ToGbk(const QString& text);
// ToGbk, then cut to at most maxBytes without splitting a double-byte character: what the
// records of the core can hold.
std::string ToGbk(const QString& text, std::size_t maxBytes);

// Multi-line editors: the core keeps CR LF line ends (as its files do), Qt's editors LF.
QString FromGbkLines(const std::string& gbk);
std::string ToGbkLines(const QString& text);

// Caret positions: the core counts GBK bytes (a line end two), Qt counts UTF-16 units (a
// line end one).
int GbkOffset(const QString& text, int position);
int GbkLinesOffset(const QString& text, int position);
int QtOffset(const std::string& gbk, int offset);

}  // namespace mervane
