#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/name_card.h"
#include "addressbook/number_rules.h"
#include "addressbook/number_scan.h"

namespace mervane {

// The region of a number (GBK, "未知" for an unknown segment); false when there is no database
// or it failed, region then left as it was.
using RegionOfNumberFn = std::function<bool(std::string_view number, std::string& region)>;

// One row of the card list: the card, the scan status (column 15) and the ordinal (column 16).
struct CardRow {
    NameCard card;
    NumberStatus status = NumberStatus::None;
    std::size_t ordinal = 0;  // from 1
};

// The working copy of the current group: the rows of the card list, in list order, and the
// modified flag. Every change that the group's file should get sets the flag; the scan and
// sorting do not. When the list carries scan results (first row's status set), adding, editing
// and removing keep the statuses current.
class CardList {
public:
    // The column texts of a row: the 15 fields, the status word, the ordinal.
    static constexpr std::size_t kColumns = 17;
    static constexpr std::size_t kStatusColumn = 15;
    static constexpr std::size_t kOrdinalColumn = 16;

    // What the card editor hands back.
    struct CardInput {
        NameCard card;                 // as typed; carrier and region are derived here
        bool sexUnknown = false;       // the choice "未知": stored as empty
        bool birthdayChanged = false;  // the date picker was touched; else no birthday
        std::string birthday;          // "%Y-%m-%d" when changed
    };

    const std::vector<CardRow>& Rows() const { return m_rows; }
    std::size_t Size() const { return m_rows.size(); }
    const CardRow& Row(std::size_t index) const { return m_rows.at(index); }
    // Column text of a row (GBK), column 0..16.
    std::string Column(std::size_t row, std::size_t column) const;
    std::vector<NameCard> Cards() const;

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool HasScanResults() const {
        return !m_rows.empty() && m_rows.front().status != NumberStatus::None;
    }

    // Replaces the rows (a group loaded), ordinals from 1, no statuses, not modified.
    void Assign(std::vector<NameCard> cards);
    void Clear() { Assign({}); }

    // A new card from the editor (carrier from the number, region looked up when region is
    // given). False, with nothing added, when the name or the number is empty.
    bool AddCard(const CardInput& input, const RegionOfNumberFn& region);
    // Rewrites a row from the editor; a birthday changed to today or later (compared with
    // today, "%Y-%m-%d") is stored as empty. False, row unchanged, on an empty name or number.
    bool EditCard(std::size_t row, const CardInput& input, std::string_view today,
                  const RegionOfNumberFn& region);
    // Appends cards (an import or a move in); the row check runs on them when the list
    // carries scan results. Marks the list modified when any was added.
    void AppendCards(std::vector<NameCard> cards);
    // Removes rows (any order, duplicates ignored) from the highest index down, applying the
    // removal rule when the list carries scan results. Marks modified. Returns the row to select
    // afterwards: the first removed index, or the last row; nullopt when the list is empty.
    std::optional<std::size_t> RemoveRows(std::span<const std::size_t> rows);
    // Sets one field of a row (cleaned as NameCard::Set does). Marks modified.
    void SetField(std::size_t row, CardField field, std::string_view value);
    // Sets the SMS (sms true) or MMS subscription of the rows to "是" or "否". Marks modified.
    void SetSubscription(std::span<const std::size_t> rows, bool sms, bool yes);

    // Sorts by a column's text byte by byte (stable), reversed when descending; ordinals are
    // renumbered. The modified flag is left alone.
    void SortByColumn(std::size_t column, bool descending);
    // First row whose name contains text (byte-wise), from row 0; nullopt when none.
    std::optional<std::size_t> FindByName(std::string_view text) const;

    // The scan (column 15 and the ordinals); the modified flag is left alone.
    NumberScan::Counts Scan();

    // Derives the carrier of every row whose carrier is not one of the three, and looks up the
    // region of rows whose region is empty or "未知" when a lookup is given. True when a region
    // was looked up (the group should then be saved).
    bool DeriveCarriersAndRegions(const RegionOfNumberFn& region);

private:
    std::vector<std::string_view> Numbers() const;
    std::vector<NumberStatus> Statuses() const;
    void TakeStatuses(const std::vector<NumberStatus>& statuses);
    void CheckRows(std::span<const std::size_t> rows);
    void Renumber();

    std::vector<CardRow> m_rows;
    bool m_modified = false;
};

// Carrier of the number and, when a lookup is given, its region: what a new, edited or imported
// card stores (a failed lookup leaves the region empty).
void DeriveCarrierAndRegion(NameCard& card, const RegionOfNumberFn& region);

}  // namespace mervane
