#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

class BiffStream;

// The workbook's shared string table: every distinct cell text once, cells refer to it by
// index. Written as SST with as many CONTINUE records as it needs, and EXTSST.
//
// An export of 50,000 contacts brings some 500,000 distinct texts, so the texts and their
// encoded characters live in two arenas and the lookup is an open-addressing table of indices,
// instead of a node and two strings per text.
class SstTable {
public:
    // The index of text (GBK), added on first use. Counts every use for the SST's total.
    std::uint32_t Add(std::string_view gbk);
    std::size_t Unique() const { return m_entries.size(); }
    // Characters (UTF-16 units) of the text at index.
    std::size_t Chars(std::uint32_t index) const { return m_entries[index].chars; }

    // Writes SST, CONTINUE and EXTSST. A string's character data may run over into the next
    // CONTINUE record, which then starts with the string's option flags byte again; the 3-byte
    // string header together with its first character never splits.
    void Write(BiffStream& out) const;

private:
    struct Entry {
        std::size_t hash;
        std::uint32_t keyStart, keyLength;     // in m_keys
        std::uint32_t charsStart, charsBytes;  // in m_chars
        std::uint32_t chars;
        bool wide;
    };

    std::string_view Key(const Entry& entry) const {
        return std::string_view(m_keys).substr(entry.keyStart, entry.keyLength);
    }
    void Grow();

    std::string m_keys;   // the GBK texts, one after the other
    std::string m_chars;  // their characters as BIFF8 stores them
    std::vector<Entry> m_entries;
    struct Slot {
        std::uint32_t index = 0;  // + 1 into m_entries, 0 for a free slot
        std::uint32_t hash = 0;   // low bits of the entry's hash, checked before the entry
    };
    std::vector<Slot> m_slots;
    std::uint32_t m_uses = 0;
};

}  // namespace mervane
