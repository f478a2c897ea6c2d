#include "gui/text.h"

#include "common/gbk.h"

namespace mervane {

QString FromGbk(const std::string& gbk) { return QString::fromStdString(gbk::ToUtf8(gbk)); }

std::string ToGbk(const QString& text) { return gbk::FromUtf8(text.toStdString()); }

std::string ToGbk(const QString& text, std::size_t maxBytes) {
    return gbk::Cut(ToGbk(text), maxBytes);
}

}  // namespace mervane
