#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervane {

// An OLE2 compound file (through libgsf's writer) holding one stream, e.g. an Excel 97-2003
// workbook's "Workbook" stream. nullopt when libgsf fails.
std::optional<std::string> Ole2FileWithStream(const char* streamName, std::string_view stream);

}  // namespace mervane
