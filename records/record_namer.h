#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mervane {

// Puts a finished record into its folder under the first free name "<stamp>_<k>.txt". The bytes
// go to a temporary file first, which is then linked to the final name: a name that exists
// already (another process, another batch of the same second) makes the link fail and k moves
// on, so two writers never share a file, and a crash never leaves half a record under a final
// name (a left-over temporary file starts with "." and no list shows it).
//
// k starts at 1 for each new stamp and goes on upwards without limit; the process remembers the
// last k it used per folder, so that thousands of records in one second do not try every taken
// name again.
class RecordNamer {
public:
    struct Result {
        bool ok = false;
        std::filesystem::path file;
        std::string error;  // GBK, when !ok
    };

    static Result Create(const std::filesystem::path& folder, const std::string& stamp14,
                         std::string_view bytes);

    // "<stamp>_<k>.txt".
    static std::string FileName(const std::string& stamp14, std::int64_t k);
};

}  // namespace mervane
