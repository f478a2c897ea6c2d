#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Cutting values out of provider answers. The providers' answers are never parsed as XML or
// JSON: values are found by their surrounding markers, byte-wise and case-sensitive.
// The encodings used on the wire (Md5Hex, base64, hex, percent encodings) are in common/digest.h,
// the wire time in common/timestamp.h and GBK <-> UTF-8 in common/gbk.h.
namespace mervane::answer {

// First occurrence of marker at or after from; -1 when there is none (or from lies beyond
// the text).
int Find(std::string_view text, std::string_view marker, std::size_t from = 0);

// What to do when the opening marker is found but the closing one is not.
enum class MissingClose {
    Fail,      // no value
    RunToEnd,  // the value runs to the end of the answer
};

struct Between {
    std::string_view value;
    // Position right after the closing marker (the text's end when the value ran to the end),
    // where a search for the next value of a list continues.
    std::size_t next = 0;
};

// The value after the first opening marker at or after from, up to the next closing marker
// searched from the value's start.
std::optional<Between> FindBetween(std::string_view text, std::string_view open,
                                   std::string_view close, std::size_t from = 0,
                                   MissingClose missing = MissingClose::Fail);
// FindBetween from the start of the text, the value copied.
std::optional<std::string> ExtractBetween(std::string_view text, std::string_view open,
                                          std::string_view close,
                                          MissingClose missing = MissingClose::Fail);

// A balance as the providers report it: read as a 32-bit number (LeadingInt: blanks, sign,
// digits up to the first non-digit, none gives 0) and widened to 64 bits from that value.
std::int64_t ReadBalance(std::string_view text);

// An answer that is a number: blanks and a sign may come first, then at least one digit, read as
// LeadingInt reads it; nullopt for anything else (an empty or cut answer, a page of some other
// server), so that such an answer is never taken for the code 0.
std::optional<int> LeadingNumber(std::string_view text);

}  // namespace mervane::answer
