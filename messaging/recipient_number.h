#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The shape of a recipient's number. Every number reaches a provider request as it stands, so a
// list takes only an optional "+" and digits; and the same person written as "+86…", "0086…"
// or with blanks is one recipient.
namespace mervane::recipient_number {

inline constexpr std::size_t kMinDigits = 5;
inline constexpr std::size_t kMaxDigits = 19;
// The number slot of a list entry holds 19 bytes.
inline constexpr std::size_t kMaxBytes = 19;

// The number with blanks removed when it is an optional "+" and 5 to 19 digits (19 bytes in
// all); nullopt otherwise.
std::optional<std::string> Accept(std::string_view text);

// What two numbers are compared by: blanks removed, a leading "+86" or "0086" dropped.
std::string Key(std::string_view number);

}  // namespace mervane::recipient_number
