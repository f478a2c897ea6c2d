#pragma once

#include <string>
#include <string_view>

namespace mervane {

// The carrier of a mobile number by its first three digits: "中国移动", "中国联通" or
// "中国电信" (GBK). Yields false and "未知" when no prefix matches.
bool CarrierOfNumber(std::string_view number, std::string& carrier);

}  // namespace mervane
