/*
 * Exercises AddressBook against a throwaway program folder. Each test writes the group list file
 * and the per-group card files, then calls LoadGroupTable. It then checks the loaded groups and
 * cards, what the book writes back to disk, and the views built from all groups: the blacklist,
 * contact-name lookup, address trees and recipient lists. LoadGroupTable comes before the other
 * book calls because it reads the list and selects the first group. Card files are built by
 * formatting NameCards through CardLine, so expected file bytes follow the same format the book
 * writes.
 */
#include "addressbook/address_book.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/card_line.h"
#include "addressbook/recipient_list.h"
#include "common/files.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

// Builds one card-file line with carrier and region already filled, so the loader has nothing to
// derive for it. The sms and mms flags default to subscribed ("是"), and the CRLF ending matches
// what the book writes back, so tests can compare whole files.
std::string Line(const std::string& name, const std::string& number, const std::string& sms = "是",
                 const std::string& mms = "是") {
    NameCard card;
    card.At(CardField::Name) = name;
    card.At(CardField::Mobile) = number;
    card.At(CardField::Carrier) = "中国移动";
    card.At(CardField::Region) = "北京市";
    card.At(CardField::SmsSubscription) = sms;
    card.At(CardField::MmsSubscription) = mms;
    return CardLine::Format(card) + "\r\n";
}

// Recipient list whose Add refuses once it holds capacity entries, so a test can see
// SendToSelected run into a full list. The entries field is public so tests read exactly what was
// added and in which order.
class FakeRecipients : public RecipientList {
public:
    explicit FakeRecipients(std::size_t capacity) : m_capacity(capacity) {}
    void Clear() override { entries.clear(); }
    bool Add(const std::string& name, const std::string& number) override {
        if (entries.size() >= m_capacity) return false;
        entries.emplace_back(name, number);
        return true;
    }
    std::size_t Count() const override { return entries.size(); }
    std::vector<std::pair<std::string, std::string>> entries;

private:
    std::size_t m_capacity;
};

class AddressBookTest : public ::testing::Test {
protected:
    // Creates the book's folder first so the fixture's writes below have a folder to land in.
    AddressBookTest() { fs::create_directories(m_book.Folder()); }

    // The value is the slash-separated group names, each closed by '/'. For example, "a//b/" loads
    // as groups a and b, with the empty segment dropped, as the first test shows.
    void WriteList(const std::string& value) {
        files::AtomicReplace(m_book.Folder() / "NameCardgroup.ini",
                             "[联系组]\r\nGroup=" + value + "\r\n");
    }
    void WriteGroup(const std::string& group, const std::string& bytes) {
        files::AtomicReplace(m_book.GroupFile(group), bytes);
    }
    std::string ReadGroup(const std::string& group) {
        // An unreadable or absent file reads as "<missing>", so a missing file never compares
        // equal to an empty one.
        return files::ReadFile(m_book.GroupFile(group)).value_or("<missing>");
    }
    std::vector<std::string> Names() { return m_book.Groups().Names(); }

    test::ProgramFolder m_folder;
    // Declared after m_folder so the folder exists and its path is ready when the book is built,
    // since members initialize in declaration order.
    AddressBook m_book{m_folder.Path()};
};

// The first group is selected and loaded on load. The ordinal column is 1-based, so row 1 shows
// "2". Loading by itself leaves the list unmodified.
TEST_F(AddressBookTest, LoadsTheGroupListAndTheFirstGroup) {
    WriteList("a//b/");
    WriteGroup("a", Line("甲", "13800000001") + Line("乙", "13800000002"));
    m_book.LoadGroupTable();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(m_book.CurrentGroup(), 0u);
    ASSERT_EQ(m_book.Cards().Size(), 2u);
    EXPECT_EQ(m_book.Cards().Column(1, CardList::kOrdinalColumn), "2");
    EXPECT_FALSE(m_book.Cards().Modified());
    ASSERT_TRUE(m_book.SelectGroup(1));  // a missing file is an empty group
    EXPECT_EQ(m_book.Cards().Size(), 0u);
}

// The card has no carrier or region. Loading derives 中国电信 from the 133 prefix and takes the region
// from the lookup. Both are written back to the file as adjacent quoted fields, yet Modified stays
// false.
TEST_F(AddressBookTest, LoadingDerivesCarriersAndStoresLookedUpRegions) {
    WriteList("a/");
    NameCard card;
    card.At(CardField::Name) = "甲";
    card.At(CardField::Mobile) = "13312345678";
    WriteGroup("a", CardLine::Format(card) + "\r\n");
    m_book.SetRegionLookup([](std::string_view, std::string& region) {
        region = "上海市";
        return true;
    });
    m_book.LoadGroupTable();
    EXPECT_EQ(m_book.Cards().Row(0).card.Get(CardField::Carrier), "中国电信");
    EXPECT_FALSE(m_book.Cards().Modified());
    EXPECT_NE(ReadGroup("a").find("'中国电信\t'上海市\t"), std::string::npos);
}

TEST_F(AddressBookTest, GroupNamesAreCheckedAndFilesFollowRenames) {
    WriteList("Work/");
    WriteGroup("Work", Line("甲", "13800000001"));
    m_book.LoadGroupTable();
    using Check = LibraryGroups::NameCheck;
    // Names are refused in several cases: as duplicates regardless of case ("WORK" against
    // "Work"); as unsafe when they hold a path step, are dots only, look like an .ini name or hold
    // a control byte; and as empty. Every refusal leaves the table as it was.
    const std::pair<const char*, Check> refused[] = {
        {"WORK", Check::Duplicate}, {"x/../y", Check::Unsafe}, {"..", Check::Unsafe},
        {".ini", Check::Unsafe},    {"a\x01", Check::Unsafe},  {"", Check::Empty},
    };
    for (const auto& [name, check] : refused) {
        const auto result = m_book.AddGroup(name);
        EXPECT_EQ(result.change, AddressBook::GroupChange::Refused) << name;
        EXPECT_EQ(result.check, check) << name;
    }
    // A rename to a name differing only in case is refused the same way.
    EXPECT_EQ(m_book.RenameGroup(0, "work").check, Check::Duplicate);
    EXPECT_EQ(Names(), std::vector<std::string>{"Work"});

    // A GBK character whose trail byte is 0x5C is no separator.
    const std::string gbk5c = "\xD5\x5C";
    // Adding selects the new group (index 1) and creates its card file empty.
    ASSERT_EQ(m_book.AddGroup(gbk5c).change, AddressBook::GroupChange::Done);
    EXPECT_EQ(m_book.CurrentGroup(), 1u);
    EXPECT_EQ(ReadGroup(gbk5c), "");

    // The rename carries the card file over to the new name and deletes the old file. The list
    // file is rewritten in group order with a CRLF ending.
    ASSERT_EQ(m_book.RenameGroup(0, "客户").change, AddressBook::GroupChange::Done);
    EXPECT_EQ(ReadGroup("客户"), Line("甲", "13800000001"));
    EXPECT_FALSE(files::FileExists(m_book.GroupFile("Work")));
    EXPECT_EQ(m_folder.Read("NameCard/NameCardgroup.ini"),
              "[联系组]\r\nGroup=客户/" + gbk5c + "/\r\n");

    const std::vector<std::size_t> both = {0, 1};
    // Removing every group leaves no current group, hence EXPECT_FALSE on the optional, and
    // deletes the groups' card files.
    ASSERT_TRUE(m_book.RemoveGroups(both));
    EXPECT_TRUE(Names().empty());
    EXPECT_FALSE(m_book.CurrentGroup());
    EXPECT_FALSE(files::FileExists(m_book.GroupFile("客户")));
}

// The list names 257 groups but only 256 load, and adding to a full table reports Full.
TEST_F(AddressBookTest, AtMost256Groups) {
    std::string list;
    for (int i = 0; i < 256; ++i) list += "g" + std::to_string(i) + "/";
    WriteList(list + "extra/");
    m_book.LoadGroupTable();
    EXPECT_EQ(m_book.Groups().Count(), 256u);
    EXPECT_EQ(m_book.AddGroup("new").check, LibraryGroups::NameCheck::Full);
}

TEST_F(AddressBookTest, AFailedSaveKeepsTheModifiedFlag) {
    WriteList("a/");
    WriteGroup("a", Line("甲", "13800000001"));
    m_book.LoadGroupTable();
    // Turns row 0's SMS flag to "否" while MMS stays "是", as the final file content shows.
    m_book.Cards().SetSubscription(std::vector<std::size_t>{0}, true, false);
    ASSERT_TRUE(m_book.Cards().Modified());
    // A folder in the file's place makes the write fail.
    fs::remove(m_book.GroupFile("a"));
    fs::create_directories(m_book.GroupFile("a"));
    // The failed save keeps Modified set, so the change is still pending for the retry.
    EXPECT_FALSE(m_book.SaveGroupCards());
    EXPECT_TRUE(m_book.Cards().Modified());
    // With the directory gone, the retry writes a fresh file and clears Modified.
    fs::remove(m_book.GroupFile("a"));
    EXPECT_TRUE(m_book.SaveGroupCards());
    EXPECT_FALSE(m_book.Cards().Modified());
    EXPECT_EQ(ReadGroup("a"), Line("甲", "13800000001", "否"));
}

TEST_F(AddressBookTest, AnUnreadableGroupIsNeverSavedOver) {
    WriteList("a/");
    // A link to a folder: it cannot be read, but a rename would replace it.
    fs::create_directories(m_folder.File("elsewhere"));
    fs::create_directory_symlink(m_folder.File("elsewhere"), m_book.GroupFile("a"));
    m_book.LoadGroupTable();
    // The link cannot be read, so loading the group fails. The save afterwards is refused too, and
    // the link is still there rather than replaced by a file.
    EXPECT_FALSE(m_book.LoadGroupCards());
    CardList::CardInput input;
    input.card.At(CardField::Name) = "x";
    input.card.At(CardField::Mobile) = "13800000001";
    ASSERT_TRUE(m_book.Cards().AddCard(input, nullptr));
    EXPECT_FALSE(m_book.SaveGroupCards());
    EXPECT_TRUE(fs::is_symlink(m_book.GroupFile("a")));
}

TEST_F(AddressBookTest, MoveWritesTheTargetFirstAndEndsItsLastLine) {
    WriteList("a/b/");
    WriteGroup("a",
               Line("甲", "13800000001") + Line("乙", "13800000002") + Line("丙", "13800000003"));
    std::string target = Line("丁", "13800000004");
    target.resize(target.size() - 2);  // no final line break
    WriteGroup("b", target);
    m_book.LoadGroupTable();
    // Rows are given as {2, 0}, but the target receives 甲 then 丙, in ascending row order. Because
    // the target lacked a final line break, one LF is added before the moved lines. The source is
    // rewritten with only 乙.
    const std::vector<std::size_t> rows = {2, 0};
    ASSERT_EQ(m_book.MoveCards(rows, 1), AddressBook::MoveResult::Done);
    std::string moved = Line("甲", "13800000001") + Line("丙", "13800000003");
    for (std::size_t at = moved.find("\r\n"); at != std::string::npos; at = moved.find("\r\n", at))
        moved.erase(at, 1);  // moved lines end in a bare LF
    EXPECT_EQ(ReadGroup("b"), target + "\n" + moved);
    EXPECT_EQ(ReadGroup("a"), Line("乙", "13800000002"));
    EXPECT_FALSE(m_book.Cards().Modified());
    // After the move, the lookup finds 丙 in group b.
    EXPECT_EQ(m_book.LookupContactName("13800000003"), "丙");

    // An unreadable target changes nothing.
    fs::remove(m_book.GroupFile("b"));
    fs::create_directories(m_book.GroupFile("b"));
    // With a directory in the target's place, the move reports TargetFailed and the current group
    // keeps its one card.
    EXPECT_EQ(m_book.MoveCards(std::vector<std::size_t>{0}, 1),
              AddressBook::MoveResult::TargetFailed);
    EXPECT_EQ(m_book.Cards().Size(), 1u);
}

// All 600 numbers and a 19-digit one are held. The 15-digit prefix of the long number does not
// match, so matching is by the whole number.
TEST_F(AddressBookTest, BlacklistHoldsEveryNumberAtFullLength) {
    std::string black;
    for (int i = 0; i < 600; ++i) black += Line("x", std::to_string(13800000000LL + i));
    black += Line("long", "1065712345678901234");
    WriteList("黑名单/");
    WriteGroup("黑名单", black);
    m_book.LoadGroupTable();
    EXPECT_TRUE(m_book.GetBlacklist().Contains("13800000599"));          // the 600th
    EXPECT_TRUE(m_book.GetBlacklist().Contains("1065712345678901234"));  // 19 digits
    EXPECT_FALSE(m_book.GetBlacklist().Contains("106571234567890"));
}

// Groups are searched in list order and the first card wins, so 甲 in a hides 乙 in b. A number one
// digit short matches nothing.
TEST_F(AddressBookTest, NameLookupTakesTheFirstCardInGroupOrder) {
    WriteList("a/b/");
    WriteGroup("a", Line("甲", "13800000001"));
    WriteGroup("b", Line("乙", "13800000001") + Line("丙", "13800000002"));
    m_book.LoadGroupTable();
    EXPECT_EQ(m_book.LookupContactName("13800000001"), "甲");
    EXPECT_EQ(m_book.LookupContactName("13800000002"), "丙");
    EXPECT_FALSE(m_book.LookupContactName("1380000000"));
    // A saved change is seen by the next lookup.
    m_book.Cards().SetField(0, CardField::Name, "新");
    ASSERT_TRUE(m_book.SaveGroupCards());
    EXPECT_EQ(m_book.LookupContactName("13800000001"), "新");
}

TEST_F(AddressBookTest, AddressTreesLeaveOutUnsubscribedCards) {
    WriteList("a/b/");
    WriteGroup("a", Line("甲", "13800000001", "否", "是") + Line("乙", "13800000002"));
    WriteGroup("b", Line("丙-x", "13800000003", "是", "否"));
    m_book.LoadGroupTable();
    // A group node reads name(count of cards subscribed for that kind): b shows 0 for MMS because
    // 丙 refuses MMS. A card reads name-number, keeping a '-' that is inside the name. Its ordinal
    // is the card's row in its group, so 乙 is 1 because 甲 is left out. total counts every
    // subscribed card across groups.
    const AddressTree mms = m_book.BuildAddressTree(MessageKind::Mms);
    const AddressTree sms = m_book.BuildAddressTree(MessageKind::Sms);
    ASSERT_EQ(mms.groups.size(), 2u);
    EXPECT_EQ(mms.groups[0].text, "a(2)");
    EXPECT_EQ(mms.groups[1].text, "b(0)");
    EXPECT_EQ(mms.total, 2u);
    EXPECT_EQ(sms.groups[0].text, "a(1)");
    EXPECT_EQ(sms.groups[0].cards[0].text, "乙-13800000002");
    EXPECT_EQ(sms.groups[0].cards[0].ordinal, 1u);
    EXPECT_EQ(sms.groups[1].cards[0].text, "丙-x-13800000003");
    EXPECT_EQ(sms.total, 2u);
}

TEST_F(AddressBookTest, SendToSelectedSkipsBlacklistedRefusingAndRepeatedNumbers) {
    WriteList("a/黑名单/");
    WriteGroup("a", Line("甲", "13800000001") + Line("乙", "13800000002", "否") +
                        Line("丙", "13800000003") + Line("丁", "13800000001") +
                        Line("戊", "13800000005") + Line("己", "13800000006"));
    WriteGroup("黑名单", Line("坏", "13800000003"));
    m_book.LoadGroupTable();
    // The list holds "old" and has room for three.
    FakeRecipients list(3);
    list.Add("old", "1");
    const std::vector<std::size_t> rows = {0, 1, 2, 3, 4, 5};
    // SendToSelected clears the list, so "old" is gone. It skips 乙 (SMS refused), 丙 (its number is
    // in the 黑名单 group) and 丁 (the same number as 甲), and adds 甲, 戊 and 己, returning 3.
    EXPECT_EQ(m_book.SendToSelected(rows, MessageKind::Sms, list), 3u);
    EXPECT_EQ(list.entries,
              (std::vector<std::pair<std::string, std::string>>{
                  {"甲", "13800000001"}, {"戊", "13800000005"}, {"己", "13800000006"}}));
    FakeRecipients mms(10);
    // 乙 refuses SMS but accepts MMS, so it is taken for an MMS send.
    EXPECT_EQ(m_book.SendToSelected(std::vector<std::size_t>{1}, MessageKind::Mms, mms), 1u);
}

TEST_F(AddressBookTest, BackupFileNameGetsItsExtension) {
    // A name without an extension gets .cmp appended. A name ending in .CMP comes back unchanged,
    // and so does one whose last extension is .old.
    EXPECT_EQ(AddressBook::BackupFileName("/x/book"), fs::path("/x/book.cmp"));
    EXPECT_EQ(AddressBook::BackupFileName("/x/book.CMP"), fs::path("/x/book.CMP"));
    EXPECT_EQ(AddressBook::BackupFileName("/x/a.cmp.old"), fs::path("/x/a.cmp.old"));
}

}  // namespace
}  // namespace mervane
