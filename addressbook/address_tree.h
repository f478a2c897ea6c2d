#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mervane {

// The message kind of a send page: which subscription a card must have to be listed.
enum class MessageKind { Sms, Mms };

// The content of one send page's address tree, as the page fills its tree control.
struct AddressTreeCard {
    std::string text;     // name, "-", number (GBK)
    std::size_t ordinal;  // from 1 within its group in this tree: the item data
};
struct AddressTreeGroup {
    std::string text;  // "%s(%d)": the name and the cards listed under it
    std::vector<AddressTreeCard> cards;
};
struct AddressTree {
    std::vector<AddressTreeGroup> groups;
    std::size_t total = 0;  // every card listed: "(%d)" of m_LinkManNumber / _SMS
};

}  // namespace mervane
