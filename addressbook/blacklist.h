#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "addressbook/name_card.h"

namespace mervane {

// The numbers of the group "黑名单", every one at full length: no number in it can be added to
// a send list by the routes that consult it.
class Blacklist {
public:
    // The name of the blacklist group (GBK).
    static const char* GroupName();

    void Assign(const std::vector<NameCard>& blacklistCards);
    void Clear() { m_numbers.clear(); }
    bool Contains(std::string_view number) const;

private:
    std::unordered_set<std::string> m_numbers;
};

}  // namespace mervane
