/*
 * Holds the mobile numbers of the blacklist group's cards in a hash set, rebuilt whole by Assign,
 * so Contains is an exact string match.
 */
#include "addressbook/blacklist.h"

namespace mervane {

const char* Blacklist::GroupName() { return "黑名单"; }

void Blacklist::Assign(const std::vector<NameCard>& blacklistCards) {
    m_numbers.clear();
    m_numbers.reserve(blacklistCards.size());
    for (const NameCard& card : blacklistCards) m_numbers.insert(card.Mobile());
}

bool Blacklist::Contains(std::string_view number) const {
    return m_numbers.find(std::string(number)) != m_numbers.end();
}

}  // namespace mervane
