#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mervane::spool {

// One spool line: the fields separated by tabs, tab, CR, LF and backslash escaped so that any
// bytes (GBK included) come back as they were; ends in "\n".
std::string Line(const std::vector<std::string>& fields);
// The fields of a line given without its "\n".
std::vector<std::string> Fields(std::string_view line);

}  // namespace mervane::spool
