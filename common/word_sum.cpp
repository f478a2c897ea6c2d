/*
 * Computes the wrapping word sum described in the header by streaming the file through a fixed
 * buffer, so a file of any length needs only 1024 bytes of memory.
 */
#include "common/word_sum.h"

#include <fstream>

namespace mervane {

std::optional<std::uint16_t> WordSum16(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::uint16_t sum = 0;
    char block[1024];
    while (in) {
        in.read(block, sizeof block);
        const std::streamsize got = in.gcount();
        for (std::streamsize i = 0; i + 1 < got; i += 2) {
            const auto lo = static_cast<unsigned char>(block[i]);
            const auto hi = static_cast<unsigned char>(block[i + 1]);
            sum = static_cast<std::uint16_t>(sum + (lo | (hi << 8)));
        }
    }
    // The short final read sets eof and fail as well, so only bad(), a real read error, turns the
    // result into nullopt.
    if (in.bad()) return std::nullopt;
    return sum;
}

}  // namespace mervane
