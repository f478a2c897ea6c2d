#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// Text files handed in from outside (phrase imports, number lists): read as UTF-8 when they
// decode as UTF-8 (a BOM dropped), else as GBK; lines end in LF or CR LF.
class TextLines {
public:
    // The trimmed, non-empty lines of the text (GBK).
    static std::vector<std::string> Split(std::string_view gbkText);
    // The file's trimmed, non-empty lines as GBK; nullopt when it cannot be read.
    static std::optional<std::vector<std::string>> ReadFile(const std::filesystem::path& file);
    // The bytes of an outside text as GBK.
    static std::string ToGbk(std::string_view bytes);
};

}  // namespace mervane
