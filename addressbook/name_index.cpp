/*
 * Maps each mobile number to a card name. try_emplace keeps the first name seen for a number, and
 * Lookup copies that name out or gives nullopt.
 */
#include "addressbook/name_index.h"

namespace mervane {

void NameIndex::AddGroup(const std::vector<NameCard>& cards) {
    for (const NameCard& card : cards) m_names.try_emplace(card.Mobile(), card.Name());
}

std::optional<std::string> NameIndex::Lookup(std::string_view number) const {
    const auto it = m_names.find(std::string(number));
    if (it == m_names.end()) return std::nullopt;
    return it->second;
}

}  // namespace mervane
