#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "addressbook/name_card.h"

namespace mervane {

// Name by number over all groups: the first card with exactly that number, groups in list order
// and cards in file order, wins. Built once from the cards and asked many times (records,
// reply polling), never a scan of the files per call.
class NameIndex {
public:
    void Clear() { m_names.clear(); }
    // Adds a group's cards; numbers already indexed keep their earlier name.
    void AddGroup(const std::vector<NameCard>& cards);
    std::optional<std::string> Lookup(std::string_view number) const;

private:
    std::unordered_map<std::string, std::string> m_names;
};

}  // namespace mervane
