/*
 * Keeps the current group's rows and their scan statuses in step with edits. Each change alters
 * m_rows and sets m_modified. When HasScanResults holds, the statuses are copied out with
 * Statuses, updated by NumberScan against Numbers, and written back with TakeStatuses; only Scan
 * recomputes them all. Ordinals are renumbered after Assign, Scan and sorting. Appended rows take
 * the next ordinal, while removal leaves the survivors' ordinals as they were.
 */
#include "addressbook/card_list.h"

#include <algorithm>

#include "addressbook/carrier.h"

namespace mervane {

namespace {

// Only these three names count as a derived carrier; any other stored value, empty included, is
// derived again from the number.
bool IsKnownCarrier(std::string_view carrier) {
    return carrier == "中国移动" || carrier == "中国联通" || carrier == "中国电信";
}

// The editor's values as a card line can hold them: cleaned, the mobile number as digits.
NameCard CleanCard(const NameCard& typed) {
    // Passing every field through Set, rather than copying the array, applies Set's cleaning to
    // each one.
    NameCard card;
    for (std::size_t i = 0; i < kCardFields; ++i)
        card.Set(static_cast<CardField>(i), typed.fields[i]);
    return card;
}

// Drops indices at or past size and any duplicates, so RemoveRows can walk rows and removals in
// one ascending pass; e.g. {4, 1, 4, 9} with size 5 gives {1, 4}.
std::vector<std::size_t> SortedUnique(std::span<const std::size_t> rows, std::size_t size) {
    std::vector<std::size_t> sorted;
    for (std::size_t row : rows) {
        if (row < size) sorted.push_back(row);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

}  // namespace

void DeriveCarrierAndRegion(NameCard& card, const RegionOfNumberFn& region) {
    // The carrier is always rewritten; the region is cleared when there is no lookup or it fails,
    // so a new or edited card never keeps an old region.
    CarrierOfNumber(card.Mobile(), card.At(CardField::Carrier));
    std::string found;
    if (region && region(card.Mobile(), found))
        card.At(CardField::Region) = found;
    else
        card.At(CardField::Region).clear();
}

std::string CardList::Column(std::size_t row, std::size_t column) const {
    const CardRow& r = m_rows.at(row);
    // Columns 0 to 14 are the card fields and 15 is the status word; any other index gives the
    // ordinal. A bad row throws from at().
    if (column < kCardFields) return r.card.fields[column];
    if (column == kStatusColumn) return StatusText(r.status);
    return std::to_string(r.ordinal);
}

std::vector<NameCard> CardList::Cards() const {
    std::vector<NameCard> cards;
    cards.reserve(m_rows.size());
    for (const CardRow& row : m_rows) cards.push_back(row.card);
    return cards;
}

void CardList::Assign(std::vector<NameCard> cards) {
    m_rows.clear();
    m_rows.reserve(cards.size());
    // Statuses reset to None, so HasScanResults is false until the next Scan.
    for (NameCard& card : cards) m_rows.push_back({std::move(card), NumberStatus::None, 0});
    Renumber();
    m_modified = false;
}

bool CardList::AddCard(const CardInput& input, const RegionOfNumberFn& region) {
    NameCard card = CleanCard(input.card);
    if (card.Name().empty() || card.Mobile().empty()) return false;
    if (input.sexUnknown) card.At(CardField::Sex).clear();
    card.At(CardField::Birthday) = input.birthdayChanged ? input.birthday : std::string();
    DeriveCarrierAndRegion(card, region);
    m_rows.push_back({std::move(card), NumberStatus::None, m_rows.size() + 1});
    m_modified = true;
    // With scan results present, only the new row is checked, rather than the whole list being
    // scanned again.
    if (HasScanResults()) {
        const std::size_t added = m_rows.size() - 1;
        CheckRows({&added, 1});
    }
    return true;
}

bool CardList::EditCard(std::size_t row, const CardInput& input, std::string_view today,
                        const RegionOfNumberFn& region) {
    NameCard card = CleanCard(input.card);
    if (row >= m_rows.size() || card.Name().empty() || card.Mobile().empty()) return false;
    CardRow& target = m_rows[row];
    if (input.sexUnknown) card.At(CardField::Sex).clear();
    if (input.birthdayChanged) {
        // A birthday cannot lie in the future; today is taken as the picker's untouched default.
        card.At(CardField::Birthday) = input.birthday < today ? input.birthday : std::string();
    } else {
        // An untouched picker keeps the stored birthday rather than erase it.
        card.At(CardField::Birthday) = target.card.Get(CardField::Birthday);
    }
    DeriveCarrierAndRegion(card, region);
    // The old number and repeat status are read before the row is overwritten. If the card was
    // marked repeated, the removal rule runs for its old number as though that card had left the
    // list; then the row is checked under its new number. An unchanged number leaves every status
    // alone.
    const std::string oldNumber = target.card.Mobile();
    const bool wasRepeated = target.status == NumberStatus::Repeated;
    target.card = std::move(card);
    m_modified = true;
    if (HasScanResults() && oldNumber != target.card.Mobile()) {
        std::vector<NumberStatus> statuses = Statuses();
        if (wasRepeated) NumberScan::AfterRemoval(Numbers(), statuses, {&oldNumber, 1});
        TakeStatuses(statuses);
        CheckRows({&row, 1});
    }
    return true;
}

void CardList::AppendCards(std::vector<NameCard> cards) {
    if (cards.empty()) return;
    const std::size_t first = m_rows.size();
    const bool scanned = HasScanResults();
    for (NameCard& card : cards) {
        m_rows.push_back({std::move(card), NumberStatus::None, m_rows.size() + 1});
    }
    m_modified = true;
    if (scanned) {
        // e.g. three rows plus two new cards gives added = {3, 4}.
        std::vector<std::size_t> added(m_rows.size() - first);
        for (std::size_t i = 0; i < added.size(); ++i) added[i] = first + i;
        CheckRows(added);
    }
}

std::optional<std::size_t> CardList::RemoveRows(std::span<const std::size_t> rows) {
    // With nothing valid to remove, nothing changes and the modified flag is left as it was; the
    // last row is still offered for selection.
    const std::vector<std::size_t> removed = SortedUnique(rows, m_rows.size());
    if (removed.empty()) {
        if (m_rows.empty()) return std::nullopt;
        return m_rows.size() - 1;
    }
    const bool scanned = HasScanResults();
    std::vector<std::string> removedNumbers;
    std::vector<CardRow> kept;
    kept.reserve(m_rows.size() - removed.size());
    std::size_t next = 0;
    // A cursor steps through the sorted removals: matched rows give up their numbers, and the rest
    // move into kept in their order.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (next < removed.size() && removed[next] == i) {
            removedNumbers.push_back(m_rows[i].card.Mobile());
            ++next;
        } else {
            kept.push_back(std::move(m_rows[i]));
        }
    }
    m_rows = std::move(kept);
    m_modified = true;
    if (scanned) {
        std::vector<NumberStatus> statuses = Statuses();
        NumberScan::AfterRemoval(Numbers(), statuses, removedNumbers);
        TakeStatuses(statuses);
    }
    if (m_rows.empty()) return std::nullopt;
    // e.g. removing {2, 3} of 5 rows leaves 3 and selects row 2, the card that followed; removing
    // {3, 4} of 5 selects row 2, now the last.
    return std::min(removed.front(), m_rows.size() - 1);
}

void CardList::SetField(std::size_t row, CardField field, std::string_view value) {
    if (row >= m_rows.size()) return;
    m_rows[row].card.Set(field, value);
    m_modified = true;
}

void CardList::SetSubscription(std::span<const std::size_t> rows, bool sms, bool yes) {
    const CardField field = sms ? CardField::SmsSubscription : CardField::MmsSubscription;
    for (std::size_t row : rows) {
        // Rows out of range are skipped, yet the list is marked modified even when none matched.
        if (row < m_rows.size()) m_rows[row].card.At(field) = yes ? kYes : kNo;
    }
    m_modified = true;
}

void CardList::SortByColumn(std::size_t column, bool descending) {
    if (column >= kColumns) return;
    // Each row's key text is built once, and an index order is sorted instead of the rows, so each
    // comparison is a plain string compare.
    std::vector<std::string> keys(m_rows.size());
    std::vector<std::size_t> order(m_rows.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        keys[i] = Column(i, column);
        order[i] = i;
    }
    // stable_sort keeps rows with equal keys in their current order, so sorting by a second column
    // keeps the first column's order within ties.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Byte-wise: std::string compares as unsigned char.
        return descending ? keys[b] < keys[a] : keys[a] < keys[b];
    });
    std::vector<CardRow> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i : order) sorted.push_back(std::move(m_rows[i]));
    m_rows = std::move(sorted);
    Renumber();
}

std::optional<std::size_t> CardList::FindByName(std::string_view text) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // An empty text matches row 0 whenever any row exists.
        if (m_rows[i].card.Name().find(text) != std::string::npos) return i;
    }
    return std::nullopt;
}

NumberScan::Counts CardList::Scan() {
    std::vector<NumberStatus> statuses;
    const NumberScan::Counts counts = NumberScan::Scan(Numbers(), statuses);
    TakeStatuses(statuses);
    // Restores ordinals 1..n, which removals may have left with gaps.
    Renumber();
    return counts;
}

bool CardList::DeriveCarriersAndRegions(const RegionOfNumberFn& region) {
    bool lookedUp = false;
    for (CardRow& row : m_rows) {
        NameCard& card = row.card;
        if (!IsKnownCarrier(card.Get(CardField::Carrier)))
            CarrierOfNumber(card.Mobile(), card.At(CardField::Carrier));
        const std::string& stored = card.Get(CardField::Region);
        // Only empty or "未知" regions are looked up. A lookup that returns the stored value, such
        // as "未知" again, does not count, so an unchanged group is not reported as needing a save.
        if (region && (stored.empty() || stored == "未知")) {
            std::string found;
            if (region(card.Mobile(), found) && found != stored) {
                card.At(CardField::Region) = found;
                lookedUp = true;
            }
        }
    }
    return lookedUp;
}

std::vector<std::string_view> CardList::Numbers() const {
    std::vector<std::string_view> numbers;
    numbers.reserve(m_rows.size());
    // The views point into the rows' strings, so they hold only until m_rows next changes.
    for (const CardRow& row : m_rows) numbers.push_back(row.card.Mobile());
    return numbers;
}

std::vector<NumberStatus> CardList::Statuses() const {
    std::vector<NumberStatus> statuses;
    statuses.reserve(m_rows.size());
    for (const CardRow& row : m_rows) statuses.push_back(row.status);
    return statuses;
}

void CardList::TakeStatuses(const std::vector<NumberStatus>& statuses) {
    for (std::size_t i = 0; i < m_rows.size() && i < statuses.size(); ++i)
        m_rows[i].status = statuses[i];
}

void CardList::CheckRows(std::span<const std::size_t> rows) {
    std::vector<NumberStatus> statuses = Statuses();
    NumberScan::CheckRows(Numbers(), statuses, rows);
    TakeStatuses(statuses);
}

void CardList::Renumber() {
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_rows[i].ordinal = i + 1;
}

}  // namespace mervane
