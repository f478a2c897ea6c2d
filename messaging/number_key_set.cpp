#include "messaging/number_key_set.h"

#include <cstdint>

namespace mervane {

namespace {

// The finaliser of MurmurHash3: neighbouring numbers land far apart.
std::size_t Hash(unsigned __int128 code) {
    std::uint64_t h = static_cast<std::uint64_t>(code) ^ static_cast<std::uint64_t>(code >> 64);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

}  // namespace

// The high half holds the "+" and the count of digits (which keeps "0138" apart from "138"),
// the low half the digits' value: 19 digits fit 64 bits.
bool NumberKeySet::Encode(std::string_view key, Code& code) {
    std::size_t i = 0;
    std::uint64_t mark = 0;
    if (!key.empty() && key[0] == '+') {
        mark = 32;
        i = 1;
    }
    const std::size_t digits = key.size() - i;
    if (digits == 0 || digits > 19) return false;
    std::uint64_t value = 0;
    for (; i < key.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(key[i]) - '0';
        if (d > 9) return false;
        value = value * 10 + d;
    }
    code = (static_cast<Code>(mark | digits) << 64) | value;
    return true;
}

std::size_t NumberKeySet::Find(Code code) const {
    if (m_slots.empty()) return 0;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = Hash(code) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == code) return slot;
        if (m_slots[slot] == kEmpty) return m_slots.size();
    }
}

bool NumberKeySet::Insert(std::string_view key) {
    Code code;
    if (!Encode(key, code) || Find(code) != m_slots.size()) return false;
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = Hash(code) & mask;
    while (m_slots[slot] != kEmpty && m_slots[slot] != kErased) slot = (slot + 1) & mask;
    if (m_slots[slot] == kEmpty) ++m_used;
    m_slots[slot] = code;
    ++m_size;
    return true;
}

bool NumberKeySet::Contains(std::string_view key) const {
    Code code;
    return Encode(key, code) && Find(code) != m_slots.size();
}

void NumberKeySet::Erase(std::string_view key) {
    Code code;
    if (!Encode(key, code)) return;
    const std::size_t slot = Find(code);
    if (slot == m_slots.size()) return;
    m_slots[slot] = kErased;
    --m_size;
}

void NumberKeySet::Clear() {
    m_slots.clear();
    m_size = m_used = 0;
}

// Erased slots are dropped on the way: the new table holds only the keys.
void NumberKeySet::Grow() {
    std::vector<Code> old;
    old.swap(m_slots);
    std::size_t size = 64;
    while (size < (m_size + 1) * 3) size *= 2;
    m_slots.assign(size, kEmpty);
    m_used = m_size;
    const std::size_t mask = size - 1;
    for (Code code : old) {
        if (code == kEmpty || code == kErased) continue;
        std::size_t slot = Hash(code) & mask;
        while (m_slots[slot] != kEmpty) slot = (slot + 1) & mask;
        m_slots[slot] = code;
    }
}

}  // namespace mervane
