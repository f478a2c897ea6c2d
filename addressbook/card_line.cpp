#include "addressbook/card_line.h"

#include <array>

#include "common/gbk.h"

namespace mervane {

namespace {

// The column of each field in the order of the file.
constexpr std::array<CardField, kCardFields> kFileOrder = {
    CardField::Name,          CardField::Mobile,          CardField::Sex,
    CardField::Salutation,    CardField::Birthday,        CardField::Company,
    CardField::OfficeAddress, CardField::OfficePhone,     CardField::Fax,
    CardField::Postcode,      CardField::Email,           CardField::Carrier,
    CardField::Region,        CardField::SmsSubscription, CardField::MmsSubscription};

// Blanks and tabs only: a field may end in a byte of a GBK character, never in CR or LF here.
std::string_view TrimField(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
        field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
        field.remove_suffix(1);
    return field;
}

}  // namespace

std::optional<NameCard> CardLine::Parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // '\'' (0x27) is never a GBK trail byte, so a plain split is safe.
    if (!line.empty() && line.front() == '\'') line.remove_prefix(1);
    NameCard card;
    std::size_t index = 0;
    while (index < kCardFields) {
        const std::size_t quote = line.find('\'');
        const std::string_view field = TrimField(line.substr(0, quote));
        const auto column = static_cast<std::size_t>(kFileOrder[index]);
        card.fields[column] = gbk::Cut(field, kCardFieldReadBytes[column]);
        ++index;
        if (quote == std::string_view::npos) break;
        line.remove_prefix(quote + 1);
    }
    if (card.Name().empty() || card.Mobile().empty()) return std::nullopt;
    for (CardField subscription : {CardField::SmsSubscription, CardField::MmsSubscription}) {
        if (card.Get(subscription).empty()) card.At(subscription) = kYes;
    }
    return card;
}

const std::array<CardField, kCardFields>& CardLine::FileOrder() { return kFileOrder; }

std::string CardLine::Format(const NameCard& card) {
    std::string line;
    for (std::size_t i = 0; i < kCardFields; ++i) {
        if (i > 0) line += '\t';
        line += '\'';
        line += CleanField(card.Get(kFileOrder[i]));
    }
    return line;
}

}  // namespace mervane
