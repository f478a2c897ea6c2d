#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mervane {

// A set of number keys ("+"? and up to 19 digits, as recipient_number::Key gives them for
// accepted numbers), each held as one 64-bit code in an open-addressing table: no node per
// number, so 100,000 numbers stay two megabytes that the cache can walk.
class NumberKeySet {
public:
    // False for a key that is not 1 to 19 digits, or "+" and 1 to 18 digits (an accepted number
    // has 19 bytes at most); such a key is never held.
    bool Insert(std::string_view key);
    // Room for count keys in all without the table growing on the way.
    void Reserve(std::size_t count);
    bool Contains(std::string_view key) const;
    void Erase(std::string_view key);
    void Clear();
    std::size_t Size() const { return m_size; }

private:
    using Code = std::uint64_t;
    static constexpr Code kEmpty = 0;
    static constexpr Code kErased = 1;  // below every key's code (10 at least)

    static bool Encode(std::string_view key, Code& code);
    std::size_t Find(Code code) const;  // the slot holding code, or the table size
    void Grow();
    void Rehash(std::size_t size);  // size: a power of two above the count of keys

    std::vector<Code> m_slots;
    std::size_t m_size = 0;
    std::size_t m_used = 0;  // held and erased slots
};

}  // namespace mervane
