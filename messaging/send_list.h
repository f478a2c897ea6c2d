#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "messaging/number_key_set.h"
#include "shell/selected_man.h"

namespace mervane {

// One send page's recipients: an array of SelectedMan with a fixed capacity, dense and in the
// order of adding, and a hash index of the numbers so that refusing a duplicate never walks the
// list (100,000 numbers load in linear time). Numbers are compared by recipient_number::Key.
class SendList {
public:
    enum class Outcome {
        Added,
        Refused,  // already listed, or blacklisted
        Invalid,  // not a number (recipient_number::Accept)
        Full,
    };

    // Room for capacity entries, allocated once; the list is emptied. False when the memory
    // cannot be had (the list then has no room at all).
    bool Allocate(std::size_t capacity);
    // Makes the index ready for about count more numbers at once (a file of that many lines),
    // instead of growing it step by step on the way.
    void Reserve(std::size_t count);

    std::size_t Count() const { return m_count; }
    std::size_t Capacity() const { return m_capacity; }
    std::size_t RoomLeft() const { return m_capacity - m_count; }
    bool Full() const { return m_count >= m_capacity; }
    const SelectedMan& At(std::size_t index) const { return m_entries[index]; }
    std::span<const SelectedMan> Entries() const { return {m_entries.get(), m_count}; }

    // The blacklist's keys consulted by Add (nullptr: none). They must outlive their use here.
    void SetBlacklist(const NumberKeySet* blacklist) { m_blacklist = blacklist; }
    bool IsListed(std::string_view number) const;
    bool IsBlackListed(std::string_view number) const;

    // Appends name (cut to 15 bytes) and number unless it is invalid, listed, blacklisted (when
    // consultBlacklist) or the list is full, in that order.
    Outcome Add(std::string_view name, std::string_view number, bool consultBlacklist = true);
    // Removes the entries at the given indexes (any order, out-of-range ignored); the rest close
    // up in their order.
    void Remove(std::span<const int> indexes);
    void Clear();

private:
    std::unique_ptr<SelectedMan[]> m_entries;
    std::size_t m_capacity = 0;
    std::size_t m_count = 0;
    NumberKeySet m_keys;
    const NumberKeySet* m_blacklist = nullptr;
};

}  // namespace mervane
