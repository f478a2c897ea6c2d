/*
 * Builds the set of number keys used to match the blacklist, from name cards or from an address
 * book's blacklist group.
 */
#include "messaging/blacklist_keys.h"

#include "addressbook/address_book.h"
#include "addressbook/blacklist.h"
#include "addressbook/contact_group_file.h"
#include "addressbook/name_card.h"
#include "messaging/recipient_number.h"

namespace mervane {

NumberKeySet BlacklistKeys::Of(const std::vector<NameCard>& cards) {
    NumberKeySet keys;
    for (const NameCard& card : cards) {
        // A card whose number is no number can match no list entry.
        if (const auto number = recipient_number::Accept(card.Mobile()))
            keys.Insert(recipient_number::Key(*number));
    }
    return keys;
}

NumberKeySet BlacklistKeys::InBook(const AddressBook& book) {
    const auto index = book.Groups().Find(Blacklist::GroupName());
    // With no blacklist group, or a group file that cannot be read, the set is empty.
    if (!index) return {};
    const auto cards = ContactGroupFile::Read(book.GroupFile(book.Groups().Name(*index)));
    return cards ? Of(*cards) : NumberKeySet();
}

}  // namespace mervane
