#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace mervane {

class SendList;

// Reads a number file into a send list: one number or range per line (NumberLine). A range is
// taken whole or not at all: when it does not fit the room left, or once the list is full, the
// import stops and what follows is counted as left out, not read into the list.
class NumberFileImport {
public:
    struct Counts {
        std::size_t added = 0;
        std::size_t refused = 0;  // listed already, or blacklisted
        std::size_t skipped = 0;  // lines that are no number and no range
        std::size_t leftOut = 0;  // numbers not added because the list was full
        bool full = false;        // the import stopped, or the list is full at its end
    };

    // text: the file's bytes, UTF-8 or GBK (only ASCII lines can be numbers).
    static Counts Run(std::string_view text, SendList& list);
    // nullopt when the file cannot be read.
    static std::optional<Counts> RunFile(const std::filesystem::path& file, SendList& list);
};

}  // namespace mervane
