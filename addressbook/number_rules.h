#pragma once

#include <string_view>

namespace mervane {

// The status column of the card list after a scan. The words are shown, never stored.
enum class NumberStatus { None, Normal, Abnormal, Repeated };

// "", "正常", "异常", "重号" (GBK): the card list's words.
const char* StatusText(NumberStatus status);

// A number is normal with exactly 11 characters, or when it starts with "106" or "100"
// (service numbers, any length). The characters themselves are not examined.
bool IsValidNumber(std::string_view number);

}  // namespace mervane
