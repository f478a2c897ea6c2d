#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mervane {

// One line of a number file: a number, or a range "first-last" of numbers written with the
// same count of digits. Ranges are counted in exact digit arithmetic, so leading zeros and
// the nineteenth digit survive.
struct NumberLine {
    enum class Kind { Blank, Skipped, Number, Range };

    Kind kind = Kind::Blank;
    std::string first;        // the number, or the range's first number
    std::uint64_t count = 0;  // numbers the line stands for (1 for a number)

    // line: one line of the file, blanks around it allowed. A range needs both ends of the same
    // length (5 to 19 digits) and its end not below its start; anything else that is not a
    // number ("010-12345678", "-123456", letters, 20 digits) is Skipped.
    static NumberLine Parse(std::string_view line);

    // The number after this one, same width ("0999" -> "1000" never happens inside a range:
    // its end has the same width).
    static void Increment(std::string& digits);
};

}  // namespace mervane
