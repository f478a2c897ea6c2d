#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace mervane {

// The integrity sum of the navigation movie: the file is read in blocks of 1024 bytes and
// every complete little-endian 16-bit word of each block is added into a 16-bit sum that
// starts at 0 and wraps; a block's odd last byte is not added. nullopt when the file cannot
// be read.
std::optional<std::uint16_t> WordSum16(const std::filesystem::path& file);

}  // namespace mervane
