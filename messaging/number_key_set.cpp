#include "messaging/number_key_set.h"

#include <cstdint>

namespace mervane {

namespace {

// The finaliser of MurmurHash3: neighbouring numbers land far apart.
std::size_t Hash(std::uint64_t code) {
    std::uint64_t h = code;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
}

}  // namespace

// The digits' value above a mark that keeps the lengths and the "+" apart ("0138" from "138"):
// L digits give 10^L + value, "+" and L digits 2 * 10^L + value, each length and sign its own
// range below the next; 19 digits, the one length those ranges leave no room for, give
// 3 * 10^18 + value, above them all and below 2^64.
bool NumberKeySet::Encode(std::string_view key, Code& code) {
    std::size_t i = 0;
    Code sign = 1;
    if (!key.empty() && key[0] == '+') {
        sign = 2;
        i = 1;
    }
    const std::size_t digits = key.size() - i;
    if (digits == 0 || digits > 19 || (digits == 19 && sign == 2)) return false;
    Code value = 0, power = 1;
    for (; i < key.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(key[i]) - '0';
        if (d > 9) return false;
        value = value * 10 + d;
        power *= 10;
    }
    code = digits == 19 ? 3000000000000000000ULL + value : sign * power + value;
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

// One walk of the probe sequence: the key's own slot refuses it, the first free slot takes it.
bool NumberKeySet::Insert(std::string_view key) {
    Code code;
    if (!Encode(key, code)) return false;
    if ((m_used + 1) * 2 > m_slots.size()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t free = m_slots.size();
    for (std::size_t slot = Hash(code) & mask;; slot = (slot + 1) & mask) {
        const Code held = m_slots[slot];
        if (held == code) return false;
        if (held == kErased && free == m_slots.size()) free = slot;
        if (held != kEmpty) continue;
        if (free == m_slots.size()) {
            free = slot;
            ++m_used;
        }
        break;
    }
    m_slots[free] = code;
    ++m_size;
    return true;
}

void NumberKeySet::Reserve(std::size_t count) {
    std::size_t size = m_slots.empty() ? 64 : m_slots.size();
    while ((count + 1) * 2 > size) size *= 2;
    if (size > m_slots.size()) Rehash(size);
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

void NumberKeySet::Grow() {
    std::size_t size = 64;
    while (size < (m_size + 1) * 3) size *= 2;
    Rehash(size);
}

// Erased slots are dropped on the way: the new table holds only the keys.
void NumberKeySet::Rehash(std::size_t size) {
    std::vector<Code> old;
    old.swap(m_slots);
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
