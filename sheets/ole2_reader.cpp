/*
 * Reads an OLE2 compound file held in memory without trusting the numbers in it. Open reads the
 * header, gathers the allocation table's sectors from the header and a chain of further sectors,
 * joins their words into m_fat, then walks the directory and loads the mini table and mini stream.
 * Stream then builds one entry's bytes from either the regular chain or the mini chain. Open must
 * succeed before Stream, and every read goes through Sector or a bounds check, so a bad number
 * gives false or nullopt.
 */
#include "sheets/ole2_reader.h"

#include <algorithm>

#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::size_t kHeaderFatSlots = 109;
constexpr std::size_t kEntryBytes = 128;
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kMiniSectorBytes = 64;
constexpr std::uint32_t kMiniStreamCutoff = 4096;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;

// Little-endian, like every number in the file; callers make sure four bytes exist at at.
std::uint32_t U32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::uint16_t U16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Trailing bytes that make up less than a whole word are dropped.
std::vector<std::uint32_t> Words(std::string_view bytes) {
    std::vector<std::uint32_t> words;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) words.push_back(U32(bytes, at));
    return words;
}

}  // namespace

// Sector n sits after the header sector, at (n + 1) × size, and is empty unless all of it lies in
// the file. With 512-byte sectors and a 1,536-byte file, sector 1 ends at byte 1,536 and is
// returned, but sector 2 is not. The size_t arithmetic keeps values near 0xFFFFFFFF from wrapping,
// so they read as empty.
std::string_view Ole2Reader::Sector(std::uint32_t sector) const {
    if ((sector + std::size_t{2}) * m_sectorBytes > m_file.size()) return {};
    return m_file.substr((sector + std::size_t{1}) * m_sectorBytes, m_sectorBytes);
}

// A sector past the table gives 0xFFFFFFFF, which is not the end marker and names no sector in the
// file, so the next Sector call comes back empty and the chain fails.
std::uint32_t Ole2Reader::Next(const std::vector<std::uint32_t>& table,
                               std::uint32_t sector) const {
    return sector < table.size() ? table[sector] : 0xFFFFFFFF;
}

std::optional<std::string> Ole2Reader::Chain(std::uint32_t start, std::size_t limitBytes) const {
    std::string bytes;
    // A chain holds no more than the file: room for all of it up front spares the copies of
    // growing a workbook stream of megabytes sector by sector.
    bytes.reserve(std::min(limitBytes, m_file.size()));
    // A chain cannot hold more distinct sectors than the file has, so counting past that means the
    // chain loops.
    const std::size_t maxSectors = m_file.size() / m_sectorBytes;
    // The walk also stops once limitBytes are gathered, so a stream is read only as far as its
    // size; the last sector may overshoot, and callers trim it.
    for (std::uint32_t sector = start; sector != kEndOfChain && bytes.size() < limitBytes;
         sector = Next(m_fat, sector)) {
        std::string_view block = Sector(sector);
        if (block.empty() || bytes.size() / m_sectorBytes > maxSectors) return std::nullopt;
        bytes += block;
    }
    return bytes;
}

bool Ole2Reader::Open() {
    // A shorter file cannot hold the 512-byte header.
    if (m_file.size() < 512) return false;
    const unsigned shift = U16(m_file, 0x1E);
    if (shift != 9 && shift != 12) return false;
    m_sectorBytes = std::size_t{1} << shift;
    const std::size_t sectors = m_file.size() / m_sectorBytes;

    // The allocation table's own sectors: 109 in the header, the rest in a chain of their own.
    const std::uint32_t fatCount = U32(m_file, 0x2C);
    // A count above the file's sector count cannot be real, and this bound also limits the loops
    // below.
    if (fatCount > sectors) return false;
    std::vector<std::uint32_t> fatSectors;
    for (std::size_t i = 0; i < kHeaderFatSlots && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(m_file, 0x4C + 4 * i));
    std::uint32_t extra = U32(m_file, 0x44);
    // Each further sector holds sectorBytes / 4 - 1 table sector numbers, and its last word names
    // the next such sector; more hops than the file has sectors mean a loop.
    for (std::size_t hops = 0; fatSectors.size() < fatCount; ++hops) {
        std::string_view block = Sector(extra);
        if (block.empty() || hops > sectors) return false;
        for (std::size_t i = 0; i + 1 < m_sectorBytes / 4 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(block, 4 * i));
        extra = U32(block, m_sectorBytes - 4);
    }
    m_fat.clear();
    for (std::uint32_t sector : fatSectors) {
        std::string_view block = Sector(sector);
        if (block.empty()) return false;
        auto words = Words(block);
        m_fat.insert(m_fat.end(), words.begin(), words.end());
    }

    std::optional<std::string> directory = Chain(U32(m_file, 0x30), m_file.size());
    if (!directory) return false;
    m_entries.clear();
    for (std::size_t at = 0; at + kEntryBytes <= directory->size(); at += kEntryBytes) {
        std::string_view raw = std::string_view(*directory).substr(at, kEntryBytes);
        // The name length is in bytes of UTF-16 units, terminator included, and sits right after
        // the 64-byte name field.
        const std::size_t nameBytes = U16(raw, kNameBytes);
        if (nameBytes > kNameBytes) return false;
        Entry entry;
        for (std::size_t i = 0; i + 1 < nameBytes; i += 2) {
            std::uint16_t unit = U16(raw, i);
            // Zero units are skipped, and units outside ASCII become '?'.
            if (unit) entry.name += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        entry.type = static_cast<std::uint8_t>(raw[66]);
        entry.start = U32(raw, 116);
        entry.size = U32(raw, 120);
        m_entries.push_back(std::move(entry));
    }

    // Small streams live in 64-byte sectors inside the root entry's stream.
    m_miniFat.clear();
    m_miniStream.clear();
    // This runs only when the first entry is the root and its stream is not empty; otherwise both
    // mini tables stay empty and any small stream fails its bounds check in Stream.
    if (!m_entries.empty() && m_entries.front().type == kRoot && m_entries.front().size > 0) {
        std::optional<std::string> miniFat = Chain(U32(m_file, 0x3C), m_file.size());
        std::optional<std::string> mini = Chain(m_entries.front().start, m_entries.front().size);
        if (!miniFat || !mini) return false;
        m_miniFat = Words(*miniFat);
        m_miniStream = std::move(*mini);
    }
    return true;
}

std::optional<std::string> Ole2Reader::Stream(std::string_view name) const {
    for (const Entry& entry : m_entries) {
        // The first stream entry with a matching name decides the result; a later entry with the
        // same name is never tried.
        if (entry.type != kStream || !gbk::EqualsNoCaseAscii(entry.name, name)) continue;
        if (entry.size >= kMiniStreamCutoff) {
            std::optional<std::string> bytes = Chain(entry.start, entry.size);
            // A chain that ends before the declared size means the stream is cut short.
            if (!bytes || bytes->size() < entry.size) return std::nullopt;
            bytes->resize(entry.size);
            return bytes;
        }
        std::string bytes;
        const std::size_t maxSectors = m_miniStream.size() / kMiniSectorBytes;
        for (std::uint32_t sector = entry.start; sector != kEndOfChain && bytes.size() < entry.size;
             sector = Next(m_miniFat, sector)) {
            // The mini sector must lie wholly inside the mini stream, and the count guard catches
            // a looping mini chain the same way Chain does.
            if ((sector + std::size_t{1}) * kMiniSectorBytes > m_miniStream.size() ||
                bytes.size() / kMiniSectorBytes > maxSectors)
                return std::nullopt;
            bytes.append(m_miniStream, sector * kMiniSectorBytes, kMiniSectorBytes);
        }
        if (bytes.size() < entry.size) return std::nullopt;
        // Cuts the padding of the last mini sector: a 100-byte stream reads two sectors, 128
        // bytes, and keeps 100.
        bytes.resize(entry.size);
        return bytes;
    }
    return std::nullopt;
}

}  // namespace mervane
