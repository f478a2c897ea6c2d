/*
 * Imports sheet rows into a card list. Columns are found by their titles, and each row's mobile
 * cell is cleaned to digits and cut. In filtered mode, a map from number to holder, seeded with
 * the list's cards, drops invalid and repeated numbers. New cards collect in a pending vector and
 * are appended to the list in one call; ImportFile only opens the workbook and reads "Sheet1"
 * first.
 */
#include "addressbook/contact_import.h"

#include <cstdio>
#include <unordered_map>

#include "addressbook/number_rules.h"
#include "common/gbk.h"
#include "sheets/sheet_reader.h"

namespace mervane {

namespace {

// A cell as the import takes it: trimmed. Number cells already arrive as their digits, so a
// text such as "V1.0" is kept as typed.
std::string_view CellValue(const Sheet& sheet, std::size_t row, int column) {
    return gbk::Trim(sheet.Cell(row, column));
}

// Where a number already stands: a row of the list, or a card of this import.
struct Holder {
    bool pending;
    std::size_t index;
};

}  // namespace

ContactImport::Result ContactImport::ImportSheet(const Sheet& sheet, bool filtered, CardList& list,
                                                 const RegionOfNumberFn& region) {
    Result result;
    std::array<int, kCardFields> columns{};
    // Columns are looked up by title, so their order in the sheet does not matter.
    for (std::size_t i = 0; i < kCardFields; ++i) columns[i] = sheet.ColumnOf(kCardFieldTitles[i]);
    const int nameColumn = columns[static_cast<std::size_t>(CardField::Name)];
    const int mobileColumn = columns[static_cast<std::size_t>(CardField::Mobile)];

    std::unordered_map<std::string, Holder> held;
    if (filtered) {
        // try_emplace keeps the first row of a number already repeated in the list.
        for (std::size_t i = 0; i < list.Size(); ++i)
            held.try_emplace(list.Row(i).card.Mobile(), Holder{false, i});
    }
    std::vector<NameCard> pending;
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        const std::string number =
            gbk::Cut(DigitsOfMobile(CleanField(CellValue(sheet, row, mobileColumn))),
                     kCardFieldReadBytes[static_cast<std::size_t>(CardField::Mobile)]);
        const std::string_view name = CellValue(sheet, row, nameColumn);
        // In plain mode only an empty number is skipped, so repeated and invalid numbers are
        // added.
        if (number.empty() || (filtered && !IsValidNumber(number))) {
            ++result.skipped;
            continue;
        }
        if (filtered) {
            const auto it = held.find(number);
            if (it != held.end()) {
                // The number is there: the record may still name a card imported unnamed.
                const Holder holder = it->second;
                if (!name.empty()) {
                    // A holder points into pending or into the list; pending indices stay valid
                    // because cards are only pushed onto its end.
                    if (holder.pending && pending[holder.index].Name() == kUnnamed)
                        pending[holder.index].Set(CardField::Name, name);
                    else if (!holder.pending && list.Row(holder.index).card.Name() == kUnnamed)
                        list.SetField(holder.index, CardField::Name, name);
                }
                ++result.skipped;
                continue;
            }
            // Registering the number here makes a later row with the same number in this sheet
            // count as already there.
            held.emplace(number, Holder{true, pending.size()});
        }
        NameCard card;
        // The name starts as the unnamed word so a row with an empty name cell still gets one.
        card.Set(CardField::Name, kUnnamed);
        card.Set(CardField::Mobile, number);
        if (!name.empty()) card.Set(CardField::Name, name);
        for (std::size_t i = 0; i < kCardFields; ++i) {
            const auto field = static_cast<CardField>(i);
            // Name and mobile are set above; carrier and region come from the number, not from
            // their cells.
            if (field == CardField::Name || field == CardField::Mobile ||
                field == CardField::Carrier || field == CardField::Region)
                continue;
            const std::string_view value = CellValue(sheet, row, columns[i]);
            if (!value.empty()) card.Set(field, value);
        }
        DeriveCarrierAndRegion(card, region);
        pending.push_back(std::move(card));
    }
    result.added = pending.size();
    // Apart from the name fills above, this single call is the only change made to the list.
    list.AppendCards(std::move(pending));
    return result;
}

ContactImport::Result ContactImport::ImportFile(const std::filesystem::path& file, bool filtered,
                                                CardList& list, const RegionOfNumberFn& region) {
    SheetReader reader;
    std::optional<Sheet> sheet;
    if (reader.Open(file)) sheet = reader.ReadSheet("Sheet1");
    if (!sheet) {
        Result result;
        result.outcome = Outcome::ReadFailed;
        result.error = reader.Error();
        return result;
    }
    return ImportSheet(*sheet, filtered, list, region);
}

std::string ContactImport::AddedMessage(std::size_t added) {
    char text[64];
    std::snprintf(text, sizeof text, "成功导入%zu个号码", added);
    return text;
}

const char* ContactImport::ReadFailedMessage() { return "导入文件失败！"; }

}  // namespace mervane
