#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mervane {

// A text as BIFF8 stores its characters: one byte each when every character is below U+0100
// (the "compressed" form), UTF-16LE otherwise.
struct BiffText {
    std::string bytes;
    std::size_t chars = 0;  // UTF-16 code units
    bool wide = false;

    // The option flags byte that precedes the characters (and starts each continuation).
    unsigned char Flags() const { return wide ? 1 : 0; }
};

BiffText BiffTextOfGbk(std::string_view gbk);

}  // namespace mervane
