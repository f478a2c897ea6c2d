#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace mervane {

// A set of number keys ("+"? and up to 19 digits, as recipient_number::Key gives them for
// accepted numbers), each held as one 128-bit code in an open-addressing table: no node per
// number, so 100,000 numbers stay a few megabytes that the cache can walk.
class NumberKeySet {
public:
    // False for a key that is not a "+" and 1 to 19 digits (such a key is never held).
    bool Insert(std::string_view key);
    bool Contains(std::string_view key) const;
    void Erase(std::string_view key);
    void Clear();
    std::size_t Size() const { return m_size; }

private:
    using Code = unsigned __int128;
    static constexpr Code kEmpty = 0;
    static constexpr Code kErased = 1;  // no length: never a key's code

    static bool Encode(std::string_view key, Code& code);
    std::size_t Find(Code code) const;  // the slot holding code, or the table size
    void Grow();

    std::vector<Code> m_slots;
    std::size_t m_size = 0;
    std::size_t m_used = 0;  // held and erased slots
};

}  // namespace mervane
