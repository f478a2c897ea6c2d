#pragma once

#include <vector>

#include "messaging/number_key_set.h"

namespace mervane {

class AddressBook;
struct NameCard;

// The numbers of the group "黑名单" as the send lists compare them (recipient_number::Key), so
// that "+8613900000000" on a card refuses "13900000000" typed, and one lookup decides.
class BlacklistKeys {
public:
    static NumberKeySet Of(const std::vector<NameCard>& cards);
    // The group's card file as the book lists it now; empty when there is no such group.
    static NumberKeySet InBook(const AddressBook& book);
};

}  // namespace mervane
