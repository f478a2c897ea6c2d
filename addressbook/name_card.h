#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace mervane {

// The fields of a card in the column order of the card list (stored in a different order,
// see CardLine). Stored in the card list's column numbers: never renumber.
enum class CardField : int {
    Name = 0,
    Mobile,
    Sex,
    Salutation,
    Carrier,
    Region,
    SmsSubscription,
    MmsSubscription,
    Birthday,
    Company,
    OfficeAddress,
    OfficePhone,
    Fax,
    Postcode,
    Email,
};
inline constexpr std::size_t kCardFields = 15;

// Per column: the bytes kept when a card is read from its file or imported.
inline constexpr std::array<std::size_t, kCardFields> kCardFieldReadBytes = {
    15, 19, 3, 12, 8, 32, 3, 3, 10, 63, 127, 19, 19, 6, 63};
// Per column: the card editor's limits (0: a choice, a check box or derived).
inline constexpr std::array<std::size_t, kCardFields> kCardFieldEditBytes = {
    15, 16, 0, 12, 0, 0, 0, 0, 0, 64, 128, 16, 16, 6, 64};
// The column titles (GBK), as the card list and the export sheet name them.
extern const std::array<const char*, kCardFields> kCardFieldTitles;

// The subscription words and the default name of an imported card (GBK).
extern const char* const kYes;      // "是"
extern const char* const kNo;       // "否"
extern const char* const kUnnamed;  // "未命名"

// One contact: 15 text fields (GBK). A plain value; the rules of reading and writing lines
// live in CardLine, the derivation of carrier and region in the address book.
struct NameCard {
    std::array<std::string, kCardFields> fields;

    const std::string& Get(CardField field) const {
        return fields[static_cast<std::size_t>(field)];
    }
    std::string& At(CardField field) { return fields[static_cast<std::size_t>(field)]; }
    // Stores a value typed or imported: CleanField, then (mobile numbers) DigitsOfMobile, cut
    // to the field's read length.
    void Set(CardField field, std::string_view value);

    const std::string& Name() const { return Get(CardField::Name); }
    const std::string& Mobile() const { return Get(CardField::Mobile); }
    // An empty subscription counts as "是": only "否" refuses.
    bool TakesSms() const { return Get(CardField::SmsSubscription) != kNo; }
    bool TakesMms() const { return Get(CardField::MmsSubscription) != kNo; }

    bool operator==(const NameCard&) const = default;
};

// A value as a card line can hold it: an apostrophe becomes "’" (it would start a new field),
// CR, LF and TAB become a blank.
std::string CleanField(std::string_view value);
// A mobile number typed or imported as "138 0013-8000": blanks and '-' are dropped, since the
// address trees split their item texts at the last '-'. Other characters are kept as they are.
std::string DigitsOfMobile(std::string_view number);

}  // namespace mervane
