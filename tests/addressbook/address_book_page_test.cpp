// The contacts page driven as a user drives it: through the main window's handlers, with the
// scripted Ui answering and recording every word shown.
#include "addressbook/address_book_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "addressbook/recipient_list.h"
#include "common/file_names.h"
#include "common/files.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;
using test::ScriptedUi;
using T = ControlEvent::Type;

// A stored card line: name, number, sex, then eight empty fields, carrier, region, SMS, MMS.
std::string Line(const std::string& name, const std::string& number, const std::string& sms = "是",
                 const std::string& mms = "是", const std::string& carrier = "中国移动",
                 const std::string& sex = "") {
    // Each field is an apostrophe followed by its text, and the fields are separated by tabs.
    // Line("A", "1") starts "'A\t'1\t'\t" with an empty sex, then eight "'\t", then the carrier,
    // an empty region, SMS and MMS, and it ends in CR LF.
    std::string line = "'" + name + "\t'" + number + "\t'" + sex + "\t";
    for (int i = 0; i < 8; ++i) line += "'\t";
    return line + "'" + carrier + "\t'\t'" + sms + "\t'" + mms + "\r\n";
}

// Records each recipient the page hands over as "name/number" so a test can compare the whole list
// at once. Add accepts every entry.
class FakeRecipients : public RecipientList {
public:
    void Clear() override { entries.clear(); }
    bool Add(const std::string& name, const std::string& number) override {
        entries.push_back(name + "/" + number);
        return true;
    }
    std::size_t Count() const override { return entries.size(); }
    std::vector<std::string> entries;
};

// One line per menu item: "id text", sub-menu items indented, separators "-".
std::vector<std::string> Flatten(const std::vector<MenuItem>& items,
                                 const std::string& indent = "") {
    std::vector<std::string> out;
    for (const MenuItem& item : items) {
        if (item.separator) {
            out.push_back(indent + "-");
            continue;
        }
        out.push_back(indent + std::to_string(item.id) + " " + item.text);
        // Each recursion adds two spaces to the indent, so an item of a nested sub-menu would show
        // four.
        for (const std::string& sub : Flatten(item.submenu, indent + "  ")) out.push_back(sub);
    }
    return out;
}

// Each test gets a fresh program folder, a scripted Ui and a dialog built on them. The page is
// attached in Start, which must run before any handler is driven.
class AddressBookPageTest : public ::testing::Test {
protected:
    fs::path Folder() const { return folder.Path() / "NameCard"; }
    fs::path GroupFile(const std::string& group) const {
        return Folder() / files::FsPath(group + ".txt");
    }
    void WriteGroup(const std::string& group, const std::string& bytes) {
        fs::create_directories(Folder());
        files::AtomicReplace(GroupFile(group), bytes);
    }
    std::string ReadGroup(const std::string& group) const {
        // A missing or unreadable file reads as "<missing>", which no group file equals, so the
        // comparison fails instead of matching an empty text.
        return files::ReadFile(GroupFile(group)).value_or("<missing>");
    }

    // The usual book: team (Alice refuses SMS), clients, and the blacklist.
    void StartUsual() {
        WriteGroup("team", Line("Alice", "13800000001", "否") +
                               Line("Bob", "13900000002", "是", "是", "中国移动", "男"));
        WriteGroup("clients", Line("Carol", "13300000003", "是", "是", "中国电信"));
        WriteGroup("黑名单", Line("Bad", "13500000009"));
        Start("team/clients/黑名单/");
    }
    void Start(const std::string& groups) {
        fs::create_directories(Folder());
        // The groups form one Group= value with each name followed by "/". Start("") therefore
        // writes an empty list, and the book has no groups.
        files::AtomicReplace(Folder() / "NameCardgroup.ini",
                             "[联系组]\r\nGroup=" + groups + "\r\n");
        // The room is attached before OnInitDialog so the page takes part in the start-up.
        // IDF_CLIENTNAME then shows the contacts page, and the messages seen so far are dropped so
        // each test counts only its own.
        dlg.AttachRoom(RoomId::AddressBook, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.OnMovieCommand("IDF_CLIENTNAME", "");
        ui.messages.clear();
    }

    const ListModel& List() { return dlg.Controls().Get(ctl::kContactList).list; }
    std::vector<std::string> Column(std::size_t column) {
        std::vector<std::string> out;
        // at() throws when a row has fewer cells than the column asked for, which fails the test
        // instead of reading past the cells.
        for (const ListRow& row : List().rows) out.push_back(row.cells.at(column));
        return out;
    }
    const TreeModel& Tree(int id) { return dlg.Controls().Get(id).tree; }
    std::vector<std::string> TreeTexts(int id) {
        std::vector<std::string> out;
        const TreeModel& tree = Tree(id);
        // Groups print as their own text. Their cards are indented by two spaces, with the item
        // data after "#"; in the send trees that data is the card's place in its group, counted
        // from 1.
        for (TreeItemId group : tree.Roots()) {
            out.push_back(tree.Item(group).text);
            for (TreeItemId card : tree.Children(group))
                out.push_back("  " + tree.Item(card).text + " #" +
                              std::to_string(tree.Item(card).data));
        }
        return out;
    }
    void Select(const std::vector<int>& rows) {
        // The selection is set on the control first and then announced with the event the page
        // handles, as a real list would do.
        dlg.Controls().InputListSelection(ctl::kContactList, rows);
        dlg.OnControlEvent({T::ListSelChanged, ctl::kContactList});
    }
    // A right click on a row (-1: below the rows) choosing a menu command.
    void Menu(int row, int chosen) {
        // The answer is queued before the event because the scripted Ui uses it when the page
        // shows its menu. A 0 matches no command item, so the menu is only recorded.
        ui.menuAnswers.push_back(chosen);
        dlg.OnControlEvent({T::ContextMenu, ctl::kContactList, row});
    }
    void ClickGroup(std::size_t index) {
        // Clicks the index-th root of the group tree. at() throws when the index is past the last
        // group.
        dlg.OnTreeInput(
            {TreeInput::Type::Click, ctl::kGroupTree, Tree(ctl::kGroupTree).Roots().at(index)});
    }
    void Cmd(const std::string& command) { dlg.OnMovieCommand(command, ""); }

    // Members are built in declaration order: dlg needs ui and folder, and page needs dlg, so this
    // order must stay.
    ProgramFolder folder;
    ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    AddressBookPage page{dlg, nullptr};
};

TEST_F(AddressBookPageTest, StartUpShowsTheGroupsTheFirstGroupAndBothSendTrees) {
    StartUsual();
    EXPECT_EQ(TreeTexts(ctl::kGroupTree), (std::vector<std::string>{"team", "clients", "黑名单"}));
    // At start-up the caret lands on the first group as well, not just the list.
    EXPECT_EQ(Tree(ctl::kGroupTree).Item(Tree(ctl::kGroupTree).Caret()).text, "team");
    ASSERT_EQ(List().columns.size(), 17u);
    EXPECT_EQ(List().columns[15].title, "状态");
    EXPECT_EQ(List().columns[16].title, "编号");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));
    // Column 16 numbers the rows from 1 within the group shown.
    EXPECT_EQ(Column(16), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{0});

    // Alice takes no SMS: she is in the MMS tree only, and the counts differ.
    EXPECT_EQ(TreeTexts(ctl::kMmsAddressTree),
              (std::vector<std::string>{"team(2)", "  Alice-13800000001 #1", "  Bob-13900000002 #2",
                                        "clients(1)", "  Carol-13300000003 #1", "黑名单(1)",
                                        "  Bad-13500000009 #1"}));
    // Alice's SMS field is "否", so the SMS tree leaves her out. It shows team(1) with Bob as #1,
    // against team(2) with Bob as #2 in the MMS tree.
    EXPECT_EQ(
        TreeTexts(ctl::kSmsAddressTree),
        (std::vector<std::string>{"team(1)", "  Bob-13900000002 #1", "clients(1)",
                                  "  Carol-13300000003 #1", "黑名单(1)", "  Bad-13500000009 #1"}));
    // The totals add up every group, the blacklist included: MMS 2+1+1 = 4 and SMS 1+1+1 = 3.
    EXPECT_EQ(dlg.Movie().Variable("m_LinkManNumber"), "(4)");
    EXPECT_EQ(dlg.Movie().Variable("m_LinkManNumber_SMS"), "(3)");

    // A contact's tool-tip is its place in its group of this tree and its text; groups have none.
    const TreeModel& sms = Tree(ctl::kSmsAddressTree);
    const TreeItemId team = sms.Roots().at(0);
    EXPECT_EQ(sms.Item(team).tip, "");
    // The tip is "[place]:text". Bob is first in the SMS tree's team but second in the MMS tree's
    // team, so the two tips differ.
    EXPECT_EQ(sms.Item(sms.Children(team).at(0)).tip, "[1]:Bob-13900000002");
    const TreeModel& mms = Tree(ctl::kMmsAddressTree);
    EXPECT_EQ(mms.Item(mms.Children(mms.Roots().at(0)).at(1)).tip, "[2]:Bob-13900000002");
}

TEST_F(AddressBookPageTest, AnEmptyBookHasNothingToSaveOrAddTo) {
    // With no groups, the save, the new-card command and the close do nothing visible. No message
    // appears, no editor opens, and the close ends the dialog without asking.
    Start("");
    Cmd("IDF_SAVEPHRASE");
    Menu(-1, 5102);
    dlg.OnClose();
    EXPECT_TRUE(TreeTexts(ctl::kGroupTree).empty());
    EXPECT_TRUE(List().rows.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.nameCardShown.empty());
    EXPECT_TRUE(ui.ended);
}

TEST_F(AddressBookPageTest, CardMenuOffersWhatTheClickHit) {
    StartUsual();
    // A click on row 1 gives the full card menu. After the selection is cleared, a click below the
    // rows gives only the commands that need no card.
    Menu(1, 0);
    Select({});
    Menu(-1, 0);
    ASSERT_EQ(ui.menus.size(), 2u);
    // The move sub-menu lists the groups other than the current team, in tree order, as 3001 and
    // 3002.
    EXPECT_EQ(Flatten(ui.menus[0]), (std::vector<std::string>{"2116 选择全部名单",
                                                              "-",
                                                              "5102 新建名单",
                                                              "5101 修改名单",
                                                              "5100 删除名单",
                                                              "0 移动名单至",
                                                              "  3001 clients",
                                                              "  3002 黑名单",
                                                              "0 订阅短信",
                                                              "  2119 是",
                                                              "  2120 否",
                                                              "0 订阅彩信",
                                                              "  2121 是",
                                                              "  2122 否",
                                                              "-",
                                                              "2106 发送短信",
                                                              "2107 发送手机报",
                                                              "-",
                                                              "0 导入名单(自EXCEL文件)",
                                                              "  5131 原始导入",
                                                              "  5137 过滤异常重复号码导入",
                                                              "5132 导出名单(到EXCEL文件)",
                                                              "-",
                                                              "5135 查找名单",
                                                              "5136 扫描异常名单",
                                                              "5139 号码体检"}));
    EXPECT_EQ(Flatten(ui.menus[1]),
              (std::vector<std::string>{
                  "2116 选择全部名单", "-", "5102 新建名单", "-", "0 导入名单(自EXCEL文件)",
                  "  5131 原始导入", "  5137 过滤异常重复号码导入", "5132 导出名单(到EXCEL文件)",
                  "-", "5135 查找名单", "5136 扫描异常名单", "5139 号码体检"}));
}

TEST_F(AddressBookPageTest, NewCardComesFromTheEditorAndIsStoredWhenSaved) {
    StartUsual();
    // Cancelled: the row the editor opened under goes again.
    Menu(-1, 5102);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));

    // The script runs while the editor is open, when the placeholder row is already last in the
    // list and selected.
    ui.nameCardScript.push_back([&](NameCardForm& form) {
        EXPECT_EQ(List().rows.back().cells[0], "新名单");
        EXPECT_TRUE(List().rows.back().selected);
        form.name = "Dave";
        // The number is typed with a space and a dash, yet the row shows 13400000004, so only the
        // digits are kept.
        form.mobile = "134 0000-0004";
        form.sex = 1;
        form.mmsSubscription = false;
        return true;
    });
    Menu(-1, 5102);
    ASSERT_EQ(ui.nameCardShown.size(), 2u);
    // Index 1 because the cancelled opening was recorded too. The form is recorded as it was
    // opened, before the script changed it: sex 0 and both subscriptions on.
    const NameCardForm& shown = ui.nameCardShown[1];
    EXPECT_EQ(shown.sex, 0);
    EXPECT_TRUE(shown.smsSubscription && shown.mmsSubscription && !shown.birthdayChanged);
    EXPECT_EQ(shown.listId, ctl::kContactList);
    EXPECT_EQ(shown.row, 2);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob", "Dave"}));
    EXPECT_EQ(List().rows[2].cells[1], "13400000004");
    // The carrier column is filled from the number, since the script set no carrier.
    EXPECT_EQ(List().rows[2].cells[4], "中国移动");
    // Row number 3 continues the group's count after Alice and Bob.
    EXPECT_EQ(List().rows[2].cells[16], "3");

    Cmd("IDF_SAVEPHRASE");
    // Form sex 1 is stored as "女", and the unticked MMS subscription as "否".
    std::string expected = "'Dave\t'13400000004\t'女\t";
    for (int i = 0; i < 8; ++i) expected += "'\t";
    expected += "'中国移动\t'\t'是\t'否\r\n";
    const std::string stored = ReadGroup("team");
    ASSERT_GE(stored.size(), expected.size());
    // Only the tail is compared because Dave is appended after the lines already stored.
    EXPECT_EQ(stored.substr(stored.size() - expected.size()), expected);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(dlg.Movie().Variable("m_LinkManNumber_SMS"), "(4)");  // Dave takes SMS only
}

TEST_F(AddressBookPageTest, EditingOneCardUpdatesThatRowOnly) {
    StartUsual();
    Select({1});
    // Drains the change record left by the selection, so the check after the edit sees only what
    // the edit touched.
    dlg.Controls().TakeListChange(ctl::kContactList);
    ui.nameCardScript.push_back([](NameCardForm& form) {
        EXPECT_EQ(form.name, "Bob");
        EXPECT_EQ(form.mobile, "13900000002");
        EXPECT_EQ(form.sex, 0);
        EXPECT_TRUE(form.smsSubscription);
        form.mobile = "13000000005";
        return true;
    });
    dlg.OnControlEvent({T::DoubleClick, ctl::kContactList, 1});
    EXPECT_EQ(List().rows[1].cells[1], "13000000005");
    // The new 130 number also changes the carrier column.
    EXPECT_EQ(List().rows[1].cells[4], "中国联通");
    const ListChange change = dlg.Controls().TakeListChange(ctl::kContactList);
    EXPECT_FALSE(change.whole);
    // The change is partial and names row 1 alone, so row 0 is not redrawn.
    EXPECT_EQ(change.rows, std::set<int>{1});
}

TEST_F(AddressBookPageTest, ScanAndDeleteKeepTheStatusesTheRulesGive) {
    // A and B share an abnormal five-digit number, C and D share a valid one, and E stands alone.
    WriteGroup("team", Line("A", "12345") + Line("B", "12345") + Line("C", "13800000001") +
                           Line("D", "13800000001") + Line("E", "13900000009"));
    Start("team/");
    Menu(0, 5136);
    EXPECT_EQ(ui.busyTexts, std::vector<std::string>{"正在扫描名单，请稍候..."});
    EXPECT_EQ(ui.messages, std::vector<std::string>{"发现2个异常号码，2个重复号码！"});
    // Both members of each pair are counted and marked: 2 abnormal, 2 repeated, and E normal.
    EXPECT_EQ(Column(15), (std::vector<std::string>{"异常", "异常", "重号", "重号", "正常"}));

    // One of two abnormal twins and one of two repeated twins go: the abnormal one stays
    // abnormal, the repeated one is normal again.
    Select({0, 3});
    // The first delete is answered No and removes nothing. The second is answered Yes and removes
    // rows 0 and 3, which are A and D.
    ui.messageAnswers = {kIdNo, kIdYes};
    Menu(0, 5100);
    EXPECT_EQ(Column(0).size(), 5u);
    Menu(0, 5100);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"发现2个异常号码，2个重复号码！", "确定要删除选定的名单吗?",
                                        "确定要删除选定的名单吗?"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"B", "C", "E"}));
    // B keeps its abnormal number. C has lost its twin D, so it is normal again.
    EXPECT_EQ(Column(15), (std::vector<std::string>{"异常", "正常", "正常"}));
    // After the delete, the selection falls back to the first row.
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{0});

    // An empty scan result reads as one.
    Select({0, 1, 2});
    ui.messageAnswers = {kIdYes};
    // Everything is deleted, and then a scan of the empty list follows.
    Menu(0, 5100);
    Menu(-1, 5136);
    EXPECT_EQ(ui.messages.back(), "扫描完成，未发现异常名单！");
}

TEST_F(AddressBookPageTest, LeavingAModifiedGroupAsksAndCancelKeepsIt) {
    StartUsual();
    const std::string teamBefore = ReadGroup("team");
    Menu(0, 2121);  // MMS subscription "是": the group is modified
    // Setting a value the card already held still marked the group modified, and this second
    // command leaves the mark in place.
    Menu(0, 2122);
    ui.messageAnswers = {kIdCancel};
    // Cancel keeps the current group, so both the list and the caret stay on team.
    ClickGroup(1);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"【team】组的内容已经被修改，需要保存该数据吗？"});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));
    EXPECT_EQ(Tree(ctl::kGroupTree).Item(Tree(ctl::kGroupTree).Caret()).text, "team");

    ui.messageAnswers = {kIdNo};
    // No switches to clients without saving, and team's file stays as it was.
    ClickGroup(1);
    EXPECT_EQ(Column(0), std::vector<std::string>{"Carol"});
    EXPECT_EQ(ReadGroup("team"), teamBefore);

    Menu(0, 2120);  // Carol takes no SMS
    ui.messageAnswers = {kIdYes};
    // Yes saves clients before the switch, and its SMS count drops from 1 to 0.
    ClickGroup(0);
    EXPECT_EQ(ReadGroup("clients"), Line("Carol", "13300000003", "否", "是", "中国电信"));
    EXPECT_EQ(TreeTexts(ctl::kSmsAddressTree)[2], "clients(0)");
}

TEST_F(AddressBookPageTest, FailedSaveSaysSoAndTheCloseAsksAgain) {
    StartUsual();
    // The group's file has become a folder: no write can replace it.
    fs::remove(GroupFile("team"));
    fs::create_directory(GroupFile("team"));
    Menu(0, 2120);
    Cmd("IDF_SAVEPHRASE");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"保存名片失败！"});

    // The answers are used in order: Yes to save on the first close, OK on the failure message,
    // and Cancel on the second close.
    ui.messageAnswers = {kIdYes, kIdOk, kIdCancel};
    dlg.OnClose();  // Yes: the save fails again and the window stays
    EXPECT_FALSE(ui.ended);
    dlg.OnClose();
    EXPECT_FALSE(ui.ended);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{
                  "保存名片失败！", "【team】组的内容已经被修改，需要保存该数据吗？",
                  "保存名片失败！", "【team】组的内容已经被修改，需要保存该数据吗？"}));
    ui.messageAnswers = {kIdNo};
    dlg.OnClose();
    EXPECT_TRUE(ui.ended);
}

TEST_F(AddressBookPageTest, MovedCardsLeaveTheGroupAndJoinTheTarget) {
    StartUsual();
    Select({0});
    ui.messageAnswers = {kIdYes};
    // 3001 is the first move target, clients, and the queued Yes confirms the move.
    Menu(0, 3001);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"确定要移动选定的名单吗?"});
    EXPECT_EQ(Column(0), std::vector<std::string>{"Bob"});
    // Team's file is rewritten at once, without a save command.
    EXPECT_EQ(ReadGroup("team"), Line("Bob", "13900000002", "是", "是", "中国移动", "男"));
    // The moved line ends in a bare LF, as moved lines always have.
    std::string moved = Line("Alice", "13800000001", "否");
    // Removes the CR from the final CR LF, leaving the line ending in a bare LF.
    moved.erase(moved.size() - 2, 1);
    EXPECT_EQ(ReadGroup("clients"), Line("Carol", "13300000003", "是", "是", "中国电信") + moved);
    EXPECT_EQ(TreeTexts(ctl::kMmsAddressTree)[0], "team(1)");
    // The MMS counts follow the move: team drops from 2 to 1 and clients rises from 1 to 2.
    EXPECT_EQ(TreeTexts(ctl::kMmsAddressTree)[2], "clients(2)");
}

TEST_F(AddressBookPageTest, SendToSelectedSkipsBlacklistedNumbersAndRefusingCards) {
    WriteGroup("team", Line("Alice", "13800000001", "否") + Line("Bob", "13900000002") +
                           Line("Eve", "13500000009") + Line("Bob2", "13900000002"));
    WriteGroup("黑名单", Line("Bad", "13500000009"));
    Start("team/黑名单/");
    FakeRecipients sms, mms;
    // Hands the page the two lists that the send commands fill.
    page.SetRecipientLists(&sms, &mms);
    // 2116 selects every row of the group.
    Menu(0, 2116);
    EXPECT_EQ(List().SelectedRows(), (std::vector<int>{0, 1, 2, 3}));
    Menu(0, 2106);
    // Of the four selected cards, Alice refuses SMS, Eve's number is in the blacklist group, and
    // Bob2 repeats Bob's number, so one entry remains.
    EXPECT_EQ(sms.entries, std::vector<std::string>{"Bob/13900000002"});
    EXPECT_EQ(dlg.Movie().Variable("m_SelectedManNumber_SMS"), "(1)");
    EXPECT_EQ(dlg.Movie().Variable("m_ActivePage"), "SENDSMS_PAGE");
    EXPECT_EQ(dlg.Movie().Variable("SetActivePage"), "true");
    EXPECT_EQ(dlg.CurrentPage(), kPageSms);
    // Sending switches to the SMS page and hides the contact list.
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kContactList));

    // Returns to the contacts page, since the list is hidden after the SMS send.
    dlg.OnMovieCommand("IDF_CLIENTNAME", "");
    Menu(0, 2107);
    // The MMS list takes Alice, who refuses only SMS. Eve is still skipped, and the repeated
    // number is added once.
    EXPECT_EQ(mms.entries, (std::vector<std::string>{"Alice/13800000001", "Bob/13900000002"}));
    EXPECT_EQ(dlg.Movie().Variable("m_SelectedManNumber"), "(2)");
    EXPECT_EQ(dlg.CurrentPage(), kPageMms);
}

TEST_F(AddressBookPageTest, FindSelectsTheFirstMatchOrSaysSo) {
    StartUsual();
    // Each answer serves one prompt. "o" first matches Bob because Alice has no "o", and "Zed"
    // matches nothing.
    ui.promptAnswers = {std::string("o"), std::string("Zed")};
    Menu(-1, 5135);
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{1});  // "Bob"
    Menu(-1, 5135);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"未找到该用户！"});
    // A failed search keeps the previous selection.
    EXPECT_EQ(List().SelectedRows(), std::vector<int>{1});
}

TEST_F(AddressBookPageTest, ColumnHeaderSortsAndASecondClickReverses) {
    StartUsual();
    // Clicks the header of column 1, the number. The first click sorts ascending, 138 before 139,
    // and the second reverses the order.
    dlg.OnControlEvent({T::Clicked, ctl::kContactList, 1});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));
    dlg.OnControlEvent({T::Clicked, ctl::kContactList, 1});
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Bob", "Alice"}));
    // Column 16 is renumbered by position after the sort rather than travelling with its row.
    EXPECT_EQ(Column(16), (std::vector<std::string>{"1", "2"}));
}

TEST_F(AddressBookPageTest, GroupsAreAddedRenamedAndRemoved) {
    StartUsual();
    // One prompt answer is queued for each of the three add commands.
    ui.promptAnswers = {std::string("new"), std::string("TEAM"), std::string("a/b")};
    Cmd("IDF_ADDGROUP");
    EXPECT_EQ(TreeTexts(ctl::kGroupTree).back(), "new");
    EXPECT_TRUE(Column(0).empty());
    EXPECT_TRUE(fs::exists(GroupFile("new")));
    Cmd("IDF_ADDGROUP");  // the name of another group, in other case: refused without a word
    Cmd("IDF_ADDGROUP");
    // A name containing a slash is refused with a message, since the group list separates names
    // with "/".
    EXPECT_EQ(ui.messages, std::vector<std::string>{"组名不能包含/\\等特殊字符！"});
    // Only "new" was added, making three groups plus one.
    EXPECT_EQ(TreeTexts(ctl::kGroupTree).size(), 4u);

    ClickGroup(0);
    ui.promptAnswers = {std::string("crew")};
    // Renames the current group, team, which the click before selected. Its file is renamed, and
    // the list keeps its cards.
    Cmd("IDF_RENAMEGROUP");
    EXPECT_EQ(TreeTexts(ctl::kGroupTree)[0], "crew");
    EXPECT_FALSE(fs::exists(GroupFile("team")));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));
    EXPECT_EQ(files::ReadFile(Folder() / "NameCardgroup.ini").value_or(""),
              "[联系组]\r\nGroup=crew/clients/黑名单/new/\r\n");

    ui.messages.clear();
    ui.messageAnswers = {kIdYes};
    // Removes the current group once confirmed. The list moves on to clients, and crew's file is
    // deleted.
    Cmd("IDF_REMOVEGROUP");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"您确定要删除当前数据吗?"});
    EXPECT_EQ(TreeTexts(ctl::kGroupTree), (std::vector<std::string>{"clients", "黑名单", "new"}));
    EXPECT_EQ(Column(0), std::vector<std::string>{"Carol"});
    EXPECT_FALSE(fs::exists(GroupFile("crew")));
}

TEST_F(AddressBookPageTest, BackupAndRestoreBringTheBookBack) {
    StartUsual();
    const std::string backup = (folder.Path() / "book").string();
    ui.fileAnswers = {backup};
    // ".cmp" is appended to the chosen path, and the file starts with the fixed six-byte tag
    // checked below.
    Cmd("IDF_EXPORTPHRASE");
    EXPECT_TRUE(ui.messages.empty());
    const std::string bytes = files::ReadFile(backup + ".cmp").value_or("");
    EXPECT_EQ(bytes.substr(0, 6), "ZVNTMP");

    ui.messageAnswers = {kIdYes};
    Cmd("IDF_REMOVEGROUP");  // team goes
    ui.messageAnswers = {kIdYes};
    ui.fileAnswers = {backup + ".cmp"};
    // After the confirmation, the restore brings back all three groups and shows team's cards
    // again.
    Cmd("IDF_IMPORTPHRASE");
    EXPECT_EQ(TreeTexts(ctl::kGroupTree), (std::vector<std::string>{"team", "clients", "黑名单"}));
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Alice", "Bob"}));
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"您确定要删除当前数据吗?",
                                        "还原名片会覆盖当前名片列表，您确定要还原吗？"}));

    // Another file is ignored without a word; a damaged backup restores nothing and says so.
    folder.Write("other.cmp", "PK\x03\x04 not a backup");
    // The same backup without its last three bytes counts as damaged.
    folder.Write("cut.cmp", bytes.substr(0, bytes.size() - 3));
    ui.messages.clear();
    ui.messageAnswers = {kIdYes, kIdYes};
    ui.fileAnswers = {(folder.Path() / "other.cmp").string(), (folder.Path() / "cut.cmp").string()};
    Cmd("IDF_IMPORTPHRASE");
    Cmd("IDF_IMPORTPHRASE");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"还原名片会覆盖当前名片列表，您确定要还原吗？",
                                                     "还原名片会覆盖当前名片列表，您确定要还原吗？",
                                                     "名片文件已损坏，未做任何还原！"}));
}

TEST_F(AddressBookPageTest, ExportedSheetImportsBackFilteredOnce) {
    StartUsual();
    const std::string sheet = (folder.Path() / "team.csv").string();
    ui.fileAnswers = {sheet};
    // 5132 exports the current group, team, to the chosen sheet.
    Menu(0, 5132);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"导出文件成功！"});

    ClickGroup(1);
    ui.fileAnswers = {sheet, sheet, (folder.Path() / "missing.xls").string()};
    // A filtered import of team's sheet into clients adds Alice and Bob after Carol.
    Menu(0, 5137);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Carol", "Alice", "Bob"}));
    Menu(0, 5137);  // every number is there already: nothing added, nothing said
    // A plain import of a file that does not exist reports a failure.
    Menu(0, 5131);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"导出文件成功！", "成功导入2个号码", "导入文件失败！"}));
}

TEST_F(AddressBookPageTest, NumberReportListsTheNumbersWorthALook) {
    // A's 12345 is abnormal, B and C repeat each other, and D's number is in the blacklist group.
    WriteGroup("team", Line("A", "12345") + Line("B", "13800000001") + Line("C", "13800000001") +
                           Line("D", "13500000009"));
    WriteGroup("黑名单", Line("Bad", "13500000009"));
    Start("team/黑名单/");
    Menu(0, AddressBookPage::kCmdNumberReport);
    ASSERT_EQ(ui.numberReportsShown.size(), 1u);
    const NumberReportForm& report = ui.numberReportsShown[0];
    EXPECT_EQ(report.title, "号码体检");
    const std::vector<std::pair<std::string, std::string>> totals(report.summary.begin(),
                                                                  report.summary.begin() + 6);
    // The totals are 4 numbers, of which 3 are valid (all but 12345), 1 abnormal, 2 repeated and 1
    // blacklisted.
    EXPECT_EQ(totals,
              (std::vector<std::pair<std::string, std::string>>{{"号码总数: ", "4"},
                                                                {"有效号码: ", "3"},
                                                                {"异常号码: ", "1"},
                                                                {"重复号码: ", "2"},
                                                                {"黑名单号码: ", "1"},
                                                                {"超过19位的号码: ", "0"}}));
    // The carrier and the region tallies may both hold unknowns; each says which it counts.
    const std::vector<std::pair<std::string, std::string>> tallies(report.summary.begin() + 6,
                                                                   report.summary.end());
    // The valid numbers give 3 for the carrier tally and 3 for unknown region. Line leaves the
    // region field empty.
    EXPECT_EQ(tallies, (std::vector<std::pair<std::string, std::string>>{
                           {"中国移动: ", "3"}, {"地区未知: ", "3"}}));
    std::vector<std::string> rows;
    // Cells 0, 1, 2 and 5 are joined: the place, the number, the status, and a remark naming the
    // repeated rows or the blacklist.
    for (const auto& row : report.rows)
        rows.push_back(row[0] + " " + row[1] + " " + row[2] + " " + row[5]);
    EXPECT_EQ(rows, (std::vector<std::string>{"1 12345 异常 ", "2 13800000001 重复 第2、3行",
                                              "3 13800000001 重复 第2、3行",
                                              "4 13500000009 正常 黑名单"}));
}

}  // namespace
}  // namespace mervane
