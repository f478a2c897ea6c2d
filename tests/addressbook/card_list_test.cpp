/*
 * Tests CardList, the in-memory rows of one group. CardInput adds and edits run the cleaning of
 * name and number and derive carrier, region, sex and birthday. Scan sets each row's
 * Normal/Repeated/Abnormal status, and later adds, edits, removals and appends keep those statuses
 * current. Sorting and name search are also covered. Helpers build bare cards holding only a name
 * and a number, and kRegion is a lookup that answers 北京市 for any number.
 */
#include "addressbook/card_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervane {
namespace {

using S = NumberStatus;

NameCard Card(const std::string& name, const std::string& number) {
    NameCard card;
    card.At(CardField::Name) = name;
    card.At(CardField::Mobile) = number;
    return card;
}

CardList::CardInput Input(const std::string& name, const std::string& number) {
    CardList::CardInput input;
    input.card = Card(name, number);
    return input;
}

// Collects every row's status in row order for whole-list comparisons.
std::vector<S> Statuses(const CardList& list) {
    std::vector<S> statuses;
    for (const CardRow& row : list.Rows()) statuses.push_back(row.status);
    return statuses;
}

const RegionOfNumberFn kRegion = [](std::string_view, std::string& region) {
    region = "北京市";
    return true;
};

TEST(CardList, NewAndEditedCardsAreCleanedAndDerived) {
    CardList list;
    CardList::CardInput input = Input("O'Neil", "138-0013 8000");
    // With sexUnknown set, the sex "未知" is stored empty. The dashes and spaces in the number are
    // removed, the carrier comes from the 138 prefix and the region from kRegion.
    input.sexUnknown = true;
    input.card.At(CardField::Sex) = "未知";
    ASSERT_TRUE(list.AddCard(input, kRegion));
    const NameCard& card = list.Row(0).card;
    EXPECT_EQ(card.Name(), "O’Neil");
    EXPECT_EQ(card.Mobile(), "13800138000");
    EXPECT_EQ(card.Get(CardField::Sex), "");
    EXPECT_EQ(card.Get(CardField::Carrier), "中国移动");
    EXPECT_EQ(card.Get(CardField::Region), "北京市");
    EXPECT_EQ(card.Get(CardField::Birthday), "");  // the picker was not touched
    EXPECT_TRUE(list.Modified());
    // A card with an empty name or a number with no digits is refused, and nothing is added.
    EXPECT_FALSE(list.AddCard(Input("", "13800138000"), kRegion));
    EXPECT_FALSE(list.AddCard(Input("x", " - "), kRegion));
    EXPECT_EQ(list.Size(), 1u);

    // Birthdays: a past date is kept, today or later dropped, an untouched picker keeps it.
    const std::pair<const char*, const char*> birthdays[] = {
        {"1990-05-06", "1990-05-06"}, {"2026-12-13", ""}, {"2030-01-01", ""}};
    // EditCard's third argument is today's date. A typed birthday before it is kept; one equal to
    // or after it is stored empty.
    for (const auto& [typed, stored] : birthdays) {
        CardList::CardInput edit = Input("a", "13300000000");
        edit.birthdayChanged = true;
        edit.birthday = typed;
        ASSERT_TRUE(list.EditCard(0, edit, "2026-12-13", nullptr));
        EXPECT_EQ(list.Row(0).card.Get(CardField::Birthday), stored) << typed;
    }
    ASSERT_TRUE(list.EditCard(
        0,
        [] {
            CardList::CardInput e = Input("a", "13300000000");
            e.birthdayChanged = true;
            e.birthday = "1970-01-01";
            return e;
        }(),
        "2026-12-13", nullptr));
    // This edit leaves birthdayChanged false, so the stored birthday stays. The new 133 number
    // changes the carrier, and with a null lookup the region is stored empty.
    ASSERT_TRUE(list.EditCard(0, Input("b", "13300000000"), "2026-12-13", nullptr));
    EXPECT_EQ(list.Row(0).card.Get(CardField::Birthday), "1970-01-01");
    EXPECT_EQ(list.Row(0).card.Get(CardField::Carrier), "中国电信");
    EXPECT_EQ(list.Row(0).card.Get(CardField::Region), "");  // no database
}

TEST(CardList, ScanResultsFollowAddsEditsAndRemovals) {
    CardList list;
    list.Assign({Card("a", "13800000001"), Card("b", "13800000001"), Card("c", "123"),
                 Card("d", "123"), Card("e", "13900000002")});
    list.SetModified(false);
    // Cards a and b share a number and count as repeated. Cards c and d also share "123", but they
    // count as abnormal rather than repeated, so each count is 2.
    const auto counts = list.Scan();
    EXPECT_EQ(counts.abnormal, 2u);
    EXPECT_EQ(counts.repeated, 2u);
    EXPECT_FALSE(list.Modified());  // a scan is no change to the group

    // Removing one of two abnormal rows leaves the other abnormal.
    EXPECT_EQ(list.RemoveRows(std::vector<std::size_t>{3}), 3u);
    EXPECT_EQ(Statuses(list), (std::vector<S>{S::Repeated, S::Repeated, S::Abnormal, S::Normal}));

    // A new card with a known number pairs with it.
    ASSERT_TRUE(list.AddCard(Input("f", "13900000002"), nullptr));
    EXPECT_EQ(Statuses(list),
              (std::vector<S>{S::Repeated, S::Repeated, S::Abnormal, S::Repeated, S::Repeated}));

    // Editing a repeated row's number frees its twin and checks the row anew.
    ASSERT_TRUE(list.EditCard(1, Input("b", "13700000003"), "2026-12-13", nullptr));
    EXPECT_EQ(Statuses(list),
              (std::vector<S>{S::Normal, S::Normal, S::Abnormal, S::Repeated, S::Repeated}));

    // Removing the last rows selects the new last row.
    EXPECT_EQ(list.RemoveRows(std::vector<std::size_t>{4, 3}), 2u);
    // Removing every row leaves nothing to select.
    EXPECT_EQ(list.RemoveRows(std::vector<std::size_t>{0, 1, 2}), std::nullopt);
}

TEST(CardList, AppendedCardsAreCheckedWhenTheListWasScanned) {
    CardList list;
    list.Assign({Card("a", "13800000001")});
    list.AppendCards({Card("b", "13800000001")});
    // Before any Scan, statuses stay None even for a repeated number.
    EXPECT_EQ(Statuses(list), (std::vector<S>{S::None, S::None}));
    list.Scan();
    // Once the list has been scanned, appended cards are checked against the whole list: c and e
    // repeat each other and "555" is abnormal. New rows continue the ordinals, so row 4 is 5.
    list.AppendCards({Card("c", "13900000002"), Card("d", "555"), Card("e", "13900000002")});
    EXPECT_EQ(Statuses(list),
              (std::vector<S>{S::Repeated, S::Repeated, S::Repeated, S::Abnormal, S::Repeated}));
    EXPECT_EQ(list.Row(4).ordinal, 5u);
}

TEST(CardList, SortsByColumnTextAndFindsByName) {
    CardList list;
    list.Assign({Card("b", "3"), Card("a", "2"), Card("c", "1"), Card("ab", "2")});
    // Passing false sorts by column text ascending ("1", "2", "2", "3"). The equal keys a and ab
    // keep their input order. The ordinal column is renumbered by position, so row 0 reads "1"
    // though c was added third.
    list.SortByColumn(1, false);
    EXPECT_EQ(list.Column(0, 0) + list.Column(1, 0) + list.Column(2, 0) + list.Column(3, 0),
              "caabb");
    EXPECT_EQ(list.Column(0, CardList::kOrdinalColumn), "1");
    // Passing true sorts descending by name, giving c, b, ab, a. Sorting does not mark the list
    // modified.
    list.SortByColumn(0, true);
    EXPECT_EQ(list.Column(0, 0), "c");
    EXPECT_EQ(list.FindByName("b"), 1u);  // "b" before "ab" now
    EXPECT_EQ(list.FindByName("z"), std::nullopt);
    EXPECT_FALSE(list.Modified());
}

}  // namespace
}  // namespace mervane
