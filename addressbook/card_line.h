#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "addressbook/name_card.h"

namespace mervane {

// One line of a group file "<group>.txt": the 15 fields in the order name, mobile, sex,
// salutation, birthday, company, office address, office phone, fax, postcode, e-mail, carrier,
// region, SMS subscription, MMS subscription; each field preceded by an apostrophe, each but
// the last followed by a TAB.
class CardLine {
public:
    // The card of a line (without its line end; a trailing CR is tolerated). Fields are split at
    // apostrophes (one leading apostrophe skipped), trimmed of blanks and tabs, cut to their
    // read length; missing fields are empty, fields after the fifteenth ignored, an empty
    // subscription reads as "是". nullopt when the name or the number is empty.
    static std::optional<NameCard> Parse(std::string_view line);
    // The line of a card, without the line end. Every field passes CleanField first, so no
    // value can shift the fields of the line.
    static std::string Format(const NameCard& card);
    // The column of each field in the order of the file.
    static const std::array<CardField, kCardFields>& FileOrder();
};

}  // namespace mervane
