#include "messaging/send_list.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "addressbook/blacklist.h"
#include "common/gbk.h"
#include "messaging/recipient_number.h"

namespace mervane {

namespace {

template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    const std::string_view cut = gbk::CutBytes(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
    field[cut.size()] = '\0';
}

}  // namespace

bool SendList::Allocate(std::size_t capacity) {
    Clear();
    m_entries.reset(new (std::nothrow) SelectedMan[capacity == 0 ? 1 : capacity]);
    m_capacity = m_entries ? capacity : 0;
    m_keys.reserve(std::min<std::size_t>(m_capacity, 1u << 20));
    return m_entries != nullptr;
}

bool SendList::IsListed(std::string_view number) const {
    return m_keys.count(recipient_number::Key(number)) != 0;
}

bool SendList::IsBlackListed(std::string_view number) const {
    if (!m_blacklist || m_blacklist->Size() == 0) return false;
    // The blacklist holds the numbers as its cards carry them: try the usual ways of writing
    // the same number.
    const std::string key = recipient_number::Key(number);
    return m_blacklist->Contains(number) || m_blacklist->Contains(key) ||
           m_blacklist->Contains("+86" + key) || m_blacklist->Contains("0086" + key);
}

SendList::Outcome SendList::Add(std::string_view name, std::string_view number,
                                bool consultBlacklist) {
    const auto accepted = recipient_number::Accept(number);
    if (!accepted) return Outcome::Invalid;
    std::string key = recipient_number::Key(*accepted);
    if (m_keys.count(key) != 0) return Outcome::Refused;
    if (consultBlacklist && IsBlackListed(*accepted)) return Outcome::Refused;
    if (Full()) return Outcome::Full;
    SelectedMan& entry = m_entries[m_count++];
    CopyField(entry.name, name);
    CopyField(entry.number, *accepted);
    m_keys.insert(std::move(key));
    return Outcome::Added;
}

void SendList::Remove(std::span<const int> indexes) {
    std::vector<bool> gone(m_count, false);
    for (int index : indexes)
        if (index >= 0 && static_cast<std::size_t>(index) < m_count) gone[index] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (gone[i]) {
            m_keys.erase(recipient_number::Key(m_entries[i].number));
            continue;
        }
        if (kept != i) m_entries[kept] = m_entries[i];
        ++kept;
    }
    m_count = kept;
}

void SendList::Clear() {
    m_count = 0;
    m_keys.clear();
}

}  // namespace mervane
