// A backup file of any content is checked in memory without crashing; one that passes names
// the group list first and only safe group names after it, and writes back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "addressbook/cmp_backup.h"
#include "common/file_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const mervane::CmpBackup::Parsed parsed = mervane::CmpBackup::Decode(bytes);
    if (parsed.problem != mervane::CmpBackup::Problem::None) {
        if (!parsed.entries.empty()) std::abort();
        return 0;
    }
    if (parsed.entries.empty()) std::abort();
    for (std::size_t i = 1; i < parsed.entries.size(); ++i) {
        if (!mervane::files::IsSafeName(parsed.entries[i].name)) std::abort();
    }
    const auto encoded = mervane::CmpBackup::Encode(parsed.entries);
    if (!encoded || *encoded != bytes) std::abort();
    return 0;
}
