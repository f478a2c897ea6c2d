/*
 * Drives the recipients page through the CTarvexDlg shell with a scripted UI and a temporary
 * program folder. Each test checks typed numbers, tree selections, file imports, deletions, double
 * clicks, replies or the address-book interface. Results are judged by the rows shown, the page
 * status, the movie variable that shows the list's count, and the messages raised. The fixture
 * writes two contact groups and a capacity setting. Numbers in the group 黑名单 are refused by the
 * page. Tests that want another capacity write it before Start attaches the page and opens a
 * dialog page.
 */
#include "messaging/recipients_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/address_book_page.h"
#include "common/file_names.h"
#include "common/files.h"
#include "messaging/send_guards.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

// Members are initialised in declaration order: dlg needs folder and ui first, and page needs dlg
// and guards.
class RecipientsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The group index lists group names separated by "/"; each group's cards live in their own
        // file as "'name\t'number" lines.
        folder.Write("NameCard/NameCardgroup.ini", "[联系组]\r\nGroup=同事/黑名单/\r\n");
        Group("同事", "'张三\t'13800000001\r\n'李四\t'13800000002\r\n'王五\t'13800000003\r\n");
        Group("黑名单", "'坏人\t'13900000000\r\n");
        // Six places unless a test writes another capacity before Start.
        Capacity(6);
    }
    // A card file; its name is GBK here and UTF-8 on disk.
    void Group(const std::string& name, const std::string& cards) {
        files::AtomicReplace(folder.File("NameCard") / files::FsPath(name + ".txt"), cards);
    }
    void Capacity(int n) {
        folder.Write("Parameter/sysconfig.ini",
                     "[电话号码]\r\nMaxSelectPhoneNumber=" + std::to_string(n) + "\r\n");
    }
    // Rooms are attached and page and book linked to each other before OnInitDialog. The page
    // command then opens the page, and messages from start-up are cleared, so tests count only
    // their own.
    void Start(const char* pageCommand = "IDF_SENDSMS") {
        dlg.AttachRoom(RoomId::Recipients, &page);
        dlg.AttachRoom(RoomId::AddressBook, &book);
        page.SetAddressBook(&book);
        book.SetRecipientLists(&page.SmsList(), &page.MmsList());
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        Cmd(pageCommand);
        ui.messages.clear();
    }
    void Cmd(const std::string& c) { dlg.OnMovieCommand(c, ""); }
    // Writes into the number edit of whichever page is current, then sends the add command.
    void Type(const std::string& text) {
        const int edit = dlg.CurrentPage() == kPageMms ? ctl::kMmsNumberEdit : ctl::kSmsNumberEdit;
        dlg.Controls().InputText(edit, text);
        Cmd("IDF_ADDPHONE");
    }
    void AddAll(const std::vector<std::string>& numbers) {
        for (const std::string& n : numbers) Type(n);
    }
    // The rows of a recipient list as shown.
    std::vector<std::string> Rows(int list = ctl::kSmsRecipientList) {
        std::vector<std::string> rows;
        for (const ListRow& row : dlg.Controls().Get(list).list.rows)
            rows.push_back(row.cells.at(0));
        return rows;
    }
    std::vector<std::string> Numbers(RecipientListView& view) {
        std::vector<std::string> numbers;
        for (const SelectedMan& e : view.List().Entries()) numbers.emplace_back(e.number);
        return numbers;
    }
    // Row indices are zero-based.
    void SelectRows(int list, std::vector<int> rows) {
        dlg.Controls().InputListSelection(list, rows);
    }
    TreeModel& SmsTree() { return dlg.Controls().Tree(ctl::kSmsAddressTree); }
    // Roots are matched by text prefix; kNoItem when no root starts with it.
    TreeItemId TreeGroup(const std::string& prefix) {
        for (TreeItemId id : SmsTree().Roots())
            if (SmsTree().Item(id).text.rfind(prefix, 0) == 0) return id;
        return kNoItem;
    }
    std::string Status() { return dlg.PageStatus(kPageSms); }
    std::string Var(const char* name) { return dlg.Movie().Variable(name); }
    // The queued file answer is what the file dialog returns when menu command 5111, the import
    // item, opens it.
    std::string Import(const std::string& bytes) {
        folder.Write("numbers.txt", bytes);
        ui.fileAnswers.push_back(files::GbkName(folder.File("numbers.txt")));
        dlg.OnMenuCommand(5111);
        return Status();
    }

    test::ProgramFolder folder;
    test::ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    SendGuards guards;
    RecipientsPage page{dlg, guards};
    AddressBookPage book{dlg, nullptr};
};

// The trimmed number belongs to 张三, so the row shows the name. The edit is cleared and limited to
// 15 characters, the count variable reads "(1)", and a successful add resets guards.sms.
TEST_F(RecipientsPageTest, TypedNumbersTakeTheirNamesAndRefuseRepeatsAndTheBlacklist) {
    Start();
    guards.sms = true;
    Type(" 13800000001 ");
    EXPECT_EQ(Rows(), std::vector<std::string>{"张三"});
    EXPECT_EQ(dlg.Controls().Text(ctl::kSmsNumberEdit), "");
    EXPECT_EQ(dlg.Controls().Get(ctl::kSmsNumberEdit).maxChars, 15u);
    EXPECT_EQ(Status(), "添加号码成功");
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(1)");
    EXPECT_FALSE(guards.sms);

    // The same number written another way, and a blacklisted one: dropped, and said so.
    AddAll({"+8613800000001", "0086 13800000001", "13900000000", "+8613900000000"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三"}));
    EXPECT_EQ(Status(), "号码已在收信人列表或黑名单中，未添加");
    AddAll({"13700000000"});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三", "13700000000"}));
    EXPECT_EQ(Status(), "添加号码成功");
    EXPECT_TRUE(ui.messages.empty());
}

// Each bad entry stays in the edit, raises the same message, and returns focus to the edit.
TEST_F(RecipientsPageTest, TextThatIsNoNumberNeverEntersTheList) {
    Start();
    for (const char* typed : {"1380000&x=1", "abcdef", "138-0000-0001"}) {
        Type(typed);
        EXPECT_EQ(dlg.Controls().Text(ctl::kSmsNumberEdit), typed);  // left to be corrected
    }
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>(3, "请选择联系人或输入正确的电话号码!"));
    EXPECT_EQ(Status(), "添加号码失败");
    EXPECT_EQ(ui.focused.back(), ctl::kSmsNumberEdit);
}

// Text under five digits is not a number, so the add falls back to the tree. With nothing marked,
// it asks for a selection.
TEST_F(RecipientsPageTest, ShortTextTakesTheTreeSelectionOrAsksForOne) {
    Start();
    Type("1380");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"请选择联系人或输入正确的电话号码!"});
    EXPECT_EQ(Status(), "添加号码失败");

    // A group and one of its own contacts: each contact once, all deselected.
    const TreeItemId group = TreeGroup("同事");
    SmsTree().Expand(group);
    SmsTree().SetMark(group, true);
    SmsTree().SetMark(SmsTree().Item(group).children[1], true);
    Type("");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三", "李四", "王五"}));
    EXPECT_EQ(SmsTree().SelectedCount(), 0);
    EXPECT_EQ(Status(), "添加号码成功");
}

// The group holds three contacts but capacity is two, so the first two are kept and the status
// says full. A typed number afterwards also reports full.
TEST_F(RecipientsPageTest, AFullListSaysSoAndKeepsWhatWasAdded) {
    Capacity(2);
    Start();
    SmsTree().SetMark(TreeGroup("同事"), true);
    Type("");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三", "李四"}));
    EXPECT_EQ(Status(), "添加号码已满");
    Type("13700000000");
    EXPECT_EQ(Status(), "添加号码已满");
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(2)");
}

// Traced: ...01 is already there, so the range adds ...02 and ...03. The area-code line and "abc"
// are skipped, and 13900000000 is blacklisted, so the status counts 2. Imported rows show the bare
// number, while the typed one took its contact name.
TEST_F(RecipientsPageTest, ImportsNumberFilesWithRangesAndSaysWhenTheListIsFull) {
    Start();
    Type("13800000001");
    EXPECT_EQ(Import("13800000001-13800000003\r\n010-12345678\r\nabc\r\n13900000000\r\n"),
              "已经添加2个号码");
    EXPECT_EQ(Numbers(page.SmsList()),
              (std::vector<std::string>{"13800000001", "13800000002", "13800000003"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三", "13800000002", "13800000003"}));
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(3)");

    // Room for three more: three are added, the rest of the file is counted, not read in.
    EXPECT_EQ(Import("13700000001\r\n13700000002\r\n13700000003\r\n13700000004\r\n"
                     "13600000000-13600000009\r\n"),
              "已经添加3个号码，添加号码已满，11个号码未添加");
    EXPECT_EQ(page.SmsList().List().Count(), 6u);

    // Already full: no dialog at all.
    ui.fileAnswers.push_back(std::string("never asked"));
    dlg.OnMenuCommand(5111);
    EXPECT_EQ(Status(), "添加号码已满");
    EXPECT_EQ(ui.fileAnswers.size(), 1u);
}

// IDF_INSERTPHONE shows a menu whose answer 5111 picks the import. A null file answer cancels it
// without adding. A file that cannot be read reports failure.
TEST_F(RecipientsPageTest, ImportMenuCancelAndUnreadableFiles) {
    Start();
    ui.menuAnswers.push_back(5111);
    ui.fileAnswers.push_back(std::nullopt);
    Cmd("IDF_INSERTPHONE");
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0].at(0).text, "从文本文件中导入");
    EXPECT_EQ(dlg.PageStatus(kPageMms), "导入号码");
    EXPECT_TRUE(Rows().empty());

    ui.fileAnswers.push_back(files::GbkName(folder.File("missing.txt")));
    dlg.OnMenuCommand(5111);
    EXPECT_EQ(Status(), "添加号码失败");
}

// Deleting with no rows selected changes nothing, and the status from the last add stays. Rows 1
// and 4 are 10002 and 10005.
TEST_F(RecipientsPageTest, DeletesSelectedRowsAndClearsTheList) {
    Start();
    AddAll({"10001", "10002", "10003", "10004", "10005", "10006"});
    Cmd("IDF_DELETEPHONE");  // nothing selected on the SMS page: nothing happens
    EXPECT_EQ(Status(), "添加号码成功");

    SelectRows(ctl::kSmsRecipientList, {1, 4});
    Cmd("IDF_DELETEPHONE");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"10001", "10003", "10004", "10006"}));
    EXPECT_EQ(Status(), "清除号码成功");
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(4)");

    // Deleting all rows clears the list, but unlike adding, it leaves guards.sms as it was.
    guards.sms = true;
    Cmd("IDF_DELETEALLPHONE");
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(0)");
    EXPECT_EQ(Status(), "删除号码成功");
    EXPECT_TRUE(guards.sms);  // deleting leaves the guard alone
}

// The MMS page has its own list control and its own count variable, without the _SMS suffix, and
// the SMS list stays empty.
TEST_F(RecipientsPageTest, TheMmsPageKeepsItsOwnList) {
    Start("IDF_SENDMMS");
    Type("13800000002");
    Cmd("IDF_DELETEPHONE");
    EXPECT_EQ(dlg.PageStatus(kPageMms), "清除号码");
    EXPECT_EQ(Rows(ctl::kMmsRecipientList), std::vector<std::string>{"李四"});
    EXPECT_EQ(Var("m_SelectedManNumber"), "(1)");
    EXPECT_TRUE(Rows(ctl::kSmsRecipientList).empty());
}

// Double-clicking a group adds nothing. Double-clicking a contact twice adds it once.
// Double-clicking the recipient list removes only a selected row.
TEST_F(RecipientsPageTest, DoubleClicksAddAContactAndRemoveARow) {
    Start();
    const TreeItemId group = TreeGroup("同事");
    const TreeItemId wang = SmsTree().Item(group).children[2];
    dlg.OnTreeInput({TreeInput::Type::DoubleClick, ctl::kSmsAddressTree, group});
    EXPECT_TRUE(Rows().empty());
    dlg.OnTreeInput({TreeInput::Type::DoubleClick, ctl::kSmsAddressTree, wang});
    dlg.OnTreeInput({TreeInput::Type::DoubleClick, ctl::kSmsAddressTree, wang});
    EXPECT_EQ(Rows(), std::vector<std::string>{"王五"});

    dlg.OnControlEvent({ControlEvent::Type::DoubleClick, ctl::kSmsRecipientList, 0});
    EXPECT_EQ(Rows().size(), 1u);  // no row selected
    SelectRows(ctl::kSmsRecipientList, {0});
    dlg.OnControlEvent({ControlEvent::Type::DoubleClick, ctl::kSmsRecipientList, 0});
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(0)");
}

// Menu command 2104 replaces the SMS list with the selected senders: 13700000000 goes, the
// repeated sender is kept once, and the blacklisted one is kept. The SMS page is then shown
// through the movie variables.
TEST_F(RecipientsPageTest, ReplyingReplacesTheListWithTheSelectedSenders) {
    Start("IDF_RECVINFO");
    page.SmsList().Add("", "13700000000");
    ListModel& received = dlg.Controls().List(ctl::kRecvList);
    received.rows.clear();
    for (const char* number : {"13800000001", "13900000000", "13800000001", "15000000000"})
        received.rows.push_back({{"", "", "", number, "hi"}});
    SelectRows(ctl::kRecvList, {0, 1, 2});
    dlg.OnMenuCommand(2104);
    // The blacklist is not asked on this route; the repeat is dropped.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"张三", "坏人"}));
    EXPECT_EQ(dlg.CurrentPage(), kPageSms);
    EXPECT_EQ(Var("m_ActivePage"), "SENDSMS_PAGE");
    EXPECT_EQ(Var("SetActivePage"), "true");
    EXPECT_EQ(Var("m_SelectedManNumber_SMS"), "(2)");
}

// Add returns true while the list can take more, including when a blacklisted number is dropped.
// It returns false only once two numbers fill it.
TEST_F(RecipientsPageTest, TheAddressBookFillsTheListThroughItsInterface) {
    Capacity(2);
    Start();
    RecipientList& list = page.MmsList();
    list.Clear();
    EXPECT_TRUE(list.Add("张三", "13800000001"));
    EXPECT_TRUE(list.Add("", "13900000000"));  // blacklisted: dropped, the list is not full
    EXPECT_TRUE(list.Add("", "13700000000"));
    EXPECT_FALSE(list.Add("", "13600000000"));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(Rows(ctl::kMmsRecipientList), (std::vector<std::string>{"张三", "13700000000"}));
}

}  // namespace
}  // namespace mervane
