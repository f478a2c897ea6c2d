#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// Reads the directory and streams of an OLE2 compound file held in memory, trusting none of its
// numbers: every chain is bounded and every sector checked against the file's size. Used to
// look at an .xls before FreeXL does (FreeXL trusts what the file says).
class Ole2Reader {
public:
    explicit Ole2Reader(std::string_view file) : m_file(file) {}

    // Reads the header, the allocation tables and the directory. False when they cannot be
    // walked or an entry's name length exceeds the 64 bytes an entry holds.
    bool Open();
    // The stream of that name (ASCII, compared without case), or nullopt.
    std::optional<std::string> Stream(std::string_view name) const;

private:
    struct Entry {
        std::string name;  // ASCII letters only; other characters become '?'
        std::uint8_t type = 0;
        std::uint32_t start = 0;
        std::uint32_t size = 0;
    };

    std::string_view Sector(std::uint32_t sector) const;
    std::uint32_t Next(const std::vector<std::uint32_t>& table, std::uint32_t sector) const;
    // The sectors of a chain, or nullopt when it runs out of the file or in a loop.
    std::optional<std::string> Chain(std::uint32_t start, std::size_t limitBytes) const;

    std::string_view m_file;
    std::size_t m_sectorBytes = 512;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::string m_miniStream;
    std::vector<Entry> m_entries;
};

}  // namespace mervane
