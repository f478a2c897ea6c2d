/*
 * Gathers a BIFF8 workbook's distinct strings and writes them as its shared string table. Add
 * returns each string's index, reusing an equal earlier string found through an open-addressing
 * hash table, and appends new keys and encoded characters to flat buffers the entries point into.
 * Write emits SST, spilling into CONTINUE records, then EXTSST; every Add must come before it.
 */
#include "sheets/sst_table.h"

#include <algorithm>
#include <functional>

#include "sheets/biff_stream.h"
#include "sheets/biff_text.h"

namespace mervane {

namespace {

constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;

struct Bucket {
    std::uint32_t streamPos;
    std::uint16_t recordOffset;
};

}  // namespace

void SstTable::Grow() {
    // Sizes stay powers of two from 1,024 up, so a mask replaces a modulo; slots hold index + 1,
    // leaving 0 for empty, and are refilled from the stored full hashes.
    std::vector<Slot> slots(std::max<std::size_t>(1024, m_slots.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        std::size_t at = m_entries[i].hash & mask;
        while (slots[at].index) at = (at + 1) & mask;
        slots[at] = {i + 1, static_cast<std::uint32_t>(m_entries[i].hash)};
    }
    m_slots = std::move(slots);
}

std::uint32_t SstTable::Add(std::string_view gbk) {
    ++m_uses;
    // Keeps the table at most half full; the first call, with no slots yet, grows it to 1,024.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>()(gbk);
    const auto hashLow = static_cast<std::uint32_t>(hash);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at].index; at = (at + 1) & mask) {
        // The low 32 bits of the hash rule out most slots before any key is compared.
        if (m_slots[at].hash != hashLow) continue;
        const Entry& entry = m_entries[m_slots[at].index - 1];
        // A repeated string returns its earlier index, and m_uses still counts it.
        if (Key(entry) == gbk) return m_slots[at].index - 1;
    }
    const BiffText text = BiffTextOfGbk(gbk);
    m_entries.push_back(
        {hash, static_cast<std::uint32_t>(m_keys.size()), static_cast<std::uint32_t>(gbk.size()),
         static_cast<std::uint32_t>(m_chars.size()), static_cast<std::uint32_t>(text.bytes.size()),
         static_cast<std::uint32_t>(text.chars), text.wide});
    m_keys += gbk;
    m_chars += text.bytes;
    const auto index = static_cast<std::uint32_t>(m_entries.size() - 1);
    m_slots[at] = {index + 1, hashLow};
    return index;
}

void SstTable::Write(BiffStream& out) const {
    constexpr std::size_t kMax = BiffStream::kMaxRecordData;
    // EXTSST points at every n-th string; n grows so that the table keeps to 128 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, m_entries.size() / 128 + 1);
    std::vector<Bucket> buckets;

    out.Begin(kSst);
    out.U32(m_uses);
    out.U32(static_cast<std::uint32_t>(m_entries.size()));
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        const std::uint8_t flags = entry.wide ? 1 : 0;
        const std::size_t charSize = entry.wide ? 2 : 1;
        // The 2-byte count, the flags byte and the first character must share one record; if they
        // do not fit, a CONTINUE record starts first.
        const std::size_t first = 3 + (entry.chars > 0 ? charSize : 0);
        if (out.RecordUsed() + first > kMax) {
            out.End();
            out.Begin(kContinue);
        }
        // The recorded offset includes the record's 4-byte header.
        if (i % perBucket == 0)
            buckets.push_back({static_cast<std::uint32_t>(out.Size()),
                               static_cast<std::uint16_t>(out.RecordUsed() + 4)});
        out.U16(static_cast<std::uint16_t>(entry.chars));
        out.U8(flags);
        std::string_view rest =
            std::string_view(m_chars).substr(entry.charsStart, entry.charsBytes);
        while (!rest.empty()) {
            // Room is rounded down to whole characters, so a two-byte character is never split: 7
            // free bytes hold 3 wide characters.
            std::size_t room = (kMax - out.RecordUsed()) / charSize * charSize;
            if (room == 0) {
                out.End();
                out.Begin(kContinue);
                // A continued string repeats its flags byte at the start of the new record.
                out.U8(flags);
                continue;
            }
            std::size_t n = std::min(room, rest.size());
            out.Raw(rest.substr(0, n));
            rest.remove_prefix(n);
        }
    }
    out.End();

    out.Begin(kExtSst);
    out.U16(static_cast<std::uint16_t>(perBucket));
    for (const Bucket& bucket : buckets) {
        out.U32(bucket.streamPos);
        out.U16(bucket.recordOffset);
        out.U16(0);
    }
    out.End();
}

}  // namespace mervane
