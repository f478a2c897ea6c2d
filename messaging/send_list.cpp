#include "messaging/send_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "common/gbk.h"
#include "messaging/recipient_number.h"

namespace mervane {

namespace {

template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    const std::string_view cut = gbk::CutBytes(text, N - 1);
    // An empty view may carry no data pointer at all, which memcpy must never be given.
    if (!cut.empty()) std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

}  // namespace

bool SendList::Allocate(std::size_t capacity) {
    Clear();
    m_entries.reset(new (std::nothrow) SelectedMan[capacity == 0 ? 1 : capacity]);
    m_capacity = m_entries ? capacity : 0;
    return m_entries != nullptr;
}

bool SendList::IsListed(std::string_view number) const {
    return m_keys.Contains(recipient_number::Key(number));
}

bool SendList::IsBlackListed(std::string_view number) const {
    return m_blacklist && m_blacklist->Contains(recipient_number::Key(number));
}

void SendList::Reserve(std::size_t count) {
    m_keys.Reserve(m_keys.Size() + std::min(count, RoomLeft()));
}

// The key is made once, and the index is walked once for a number that goes in: the small
// blacklist is asked first, which gives the same outcome (listed and blacklisted are both
// refusals).
SendList::Outcome SendList::Add(std::string_view name, std::string_view number,
                                bool consultBlacklist) {
    const auto accepted = recipient_number::Accept(number);
    if (!accepted) return Outcome::Invalid;
    const std::string key = recipient_number::Key(*accepted);
    if (consultBlacklist && m_blacklist && m_blacklist->Contains(key)) return Outcome::Refused;
    if (Full()) return m_keys.Contains(key) ? Outcome::Refused : Outcome::Full;
    if (!m_keys.Insert(key)) return Outcome::Refused;
    SelectedMan& entry = m_entries[m_count++];
    CopyField(entry.name, name);
    CopyField(entry.number, *accepted);
    return Outcome::Added;
}

void SendList::Remove(std::span<const int> indexes) {
    std::vector<bool> gone(m_count, false);
    for (int index : indexes)
        if (index >= 0 && static_cast<std::size_t>(index) < m_count) gone[index] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (gone[i]) {
            m_keys.Erase(recipient_number::Key(m_entries[i].number));
            continue;
        }
        if (kept != i) m_entries[kept] = m_entries[i];
        ++kept;
    }
    m_count = kept;
}

void SendList::Clear() {
    m_count = 0;
    m_keys.Clear();
}

}  // namespace mervane
