#include "gui/text.h"

#include <algorithm>

#include "common/gbk.h"

namespace mervane {

QString FromGbk(const std::string& gbk) { return QString::fromStdString(gbk::ToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

std::string ToGbk(const QString& text, std::size_t maxBytes) {
    return gbk::Cut(ToGbk(text), maxBytes);
}

int GbkOffset(const QString& text, int position) {
    return static_cast<int>(ToGbk(text.left(position)).size());
}

int QtOffset(const std::string& gbk, int offset) {
    const std::size_t bytes = static_cast<std::size_t>(std::max(offset, 0));
    return static_cast<int>(FromGbk(std::string(gbk::CutBytes(gbk, bytes))).size());
}

}  // namespace mervane
