// Unsubscribe replies: the word rule, the blacklist cards and the log, a poll through the
// sandbox, the switch, and the contacts page holding the blacklist with unsaved edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_page.h"
#include "common/file_names.h"
#include "common/files.h"
#include "messaging/receive_room.h"
#include "messaging/reply_poller.h"
#include "messaging/unsubscribe_words.h"
#include "messaging/unsubscriber.h"
#include "records/record_folder.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

// Replies queued under this provider are what a poll made with the channel 9 SMS account (see
// SetUp) picks up.
constexpr const char* kSmsReplies = "CHezhongsizhuanghttpSMS";  // SMS channel 9

// A card line as the book writes it: name, number, eight empty fields, carrier, no region,
// both subscriptions; without its line end.
std::string Card(const std::string& name, const std::string& number,
                 const std::string& carrier = "中国移动") {
    // Each field opens with a single quote and all but the last close with a tab, so an empty
    // field is written as a quote followed by a tab.
    std::string line = "'" + name + "\t'" + number + "\t'\t";
    for (int i = 0; i < 8; ++i) line += "'\t";
    return line + "'" + carrier + "\t'\t'是\t'是";
}

// Writes a file below the program folder whose name holds GBK, as the book names it on disk.
void WriteFile(const fs::path& programFolder, const std::string& relative,
               const std::string& bytes) {
    // Parent folders are made before the write. A failed write fails the test, though ASSERT_TRUE
    // returns only from this helper.
    const fs::path file = programFolder / files::FsPath(relative);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(files::AtomicReplace(file, bytes));
}

// Splits only on '\n', so any "\r" stays at the end of its line, which 786 relies on. Bytes after
// the last '\n' are dropped.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    while ((end = bytes.find('\n', start)) != std::string::npos) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The log's lines with the time checked and cut off: "NUMBER\tTEXT\tFILE".
std::vector<std::string> LogLines(const fs::path& programFolder) {
    std::vector<std::string> out;
    // An absent log gives an empty list, which the tests that expect nothing logged rely on.
    const auto bytes = files::ReadFile(programFolder / "Parameter" / "unsubscribe.log");
    if (!bytes) return out;
    for (std::string line : Lines(*bytes)) {
        EXPECT_TRUE(line.ends_with("\r")) << line;
        // Exactly 14 leading digits, then a tab. The substr then removes those 15 bytes and the
        // final "\r".
        EXPECT_EQ(line.find_first_not_of("0123456789"), 14u) << line;
        EXPECT_EQ(line[14], '\t') << line;
        out.push_back(line.substr(15, line.size() - 16));
    }
    return out;
}

TEST(UnsubscribeWordsTest, OnlyAWholeWordMatchesTrimmedInAnyCaseOrWidth) {
    // Words are split at "/". The cases show full-width letters folded to half width and case
    // ignored. Surrounding ASCII or full-width spaces and line ends are trimmed. A word inside
    // longer text, or with a space in it, does not match.
    const UnsubscribeWords words("TD/T/退订/取消/退出");
    const std::pair<const char*, bool> cases[] = {
        {"TD", true},        {"td", true},       {"ＴＤ", true}, {"ｔd", true},
        {" 退订 ", true},    {"　退出　", true}, {"T", true},    {"取消\r\n", true},
        {"请勿退订", false}, {"TD退订", false},  {"T D", false}, {"", false},
        {"退订了", false},   {"TDT", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(words.Matches(text), expected) << text;

    // Words of the setting are folded alike; empty ones never match an empty reply.
    const UnsubscribeWords edited("ＳＴＯＰ//");
    EXPECT_TRUE(edited.Matches("stop"));
    EXPECT_FALSE(edited.Matches(""));
    EXPECT_FALSE(edited.Matches("TD"));
    EXPECT_TRUE(UnsubscribeWords("").Empty());
}

class UnsubscriberTest : public ::testing::Test {
protected:
    fs::path GroupFile(const std::string& group) const {
        return folder.Path() / "NameCard" / files::FsPath(group + ".txt");
    }
    std::string Read(const fs::path& file) const {
        // An absent file reads as "<missing>", which no expected content equals.
        return files::ReadFile(file).value_or("<missing>");
    }
    RecordEntry Reply(const std::string& number, const std::string& text) const {
        RecordEntry entry;
        entry.record.numbers = number;
        entry.record.text = text;
        return entry;
    }
    Unsubscriber::Result Apply(const std::vector<RecordEntry>& replies) const {
        // Only 13800000001 is a known contact. Every other number gets an empty name, and its card
        // is then named by the number (see 787).
        const Unsubscriber unsubscriber(folder.Path(), [](const std::string& number) {
            return number == "13800000001" ? std::string("张三") : std::string();
        });
        return unsubscriber.Apply(replies, UnsubscribeWords("TD/T/退订/取消/退出"));
    }

    test::ProgramFolder folder;
};

TEST_F(UnsubscriberTest, EachSenderOfAnUnsubscribeWordJoinsTheBlacklistOnce) {
    WriteFile(folder.Path(), "NameCard/NameCardgroup.ini", "[联系组]\r\nGroup=客户/黑名单/\r\n");
    WriteFile(folder.Path(), "NameCard/黑名单.txt", Card("Bad", "13500000009") + "\r\n");
    folder.Write("Parameter/sysconfig.ini", "");

    const Unsubscriber::Result result = Apply({
        Reply("13800000001", "td"),         // a contact: the card takes the name
        Reply("13900000002", "ＴＤ"),       // unknown: the card is named by the number
        Reply("+8613500000009", " 退订 "),  // on the blacklist already, written otherwise
        Reply("13700000003", "请勿退订"),   // a reply, not an unsubscribe
        Reply("13900000002", "T"),          // twice in one poll: one card
        Reply("1380", "TD"),                // no number: nothing to refuse
    });

    // Only the numbers newly blacklisted are listed, in reply order. "+8613500000009" matches the
    // existing card, so it is not added again, and "1380" yields no number to add.
    EXPECT_EQ(result.numbers, (std::vector<std::string>{"13800000001", "13900000002"}));
    EXPECT_EQ(result.failed, 0u);
    // The existing line keeps its "\r\n" while appended cards end in "\n". The other group, 客户, is
    // never created.
    EXPECT_EQ(
        Lines(Read(GroupFile("黑名单"))),
        (std::vector<std::string>{Card("Bad", "13500000009") + "\r", Card("张三", "13800000001"),
                                  Card("13900000002", "13900000002")}));
    EXPECT_EQ(LogLines(folder.Path()),
              (std::vector<std::string>{"13800000001\ttd\tNameCard/黑名单.txt",
                                        "13900000002\tＴＤ\tNameCard/黑名单.txt"}));
    EXPECT_FALSE(fs::exists(GroupFile("客户")));
}

TEST_F(UnsubscriberTest, ABookWithoutABlacklistGetsOneAndTheLogEscapesTheText) {
    folder.Write("Parameter/sysconfig.ini", "");
    // With no group list, one is written holding only 黑名单. The +86 prefix is removed from the
    // number, and the tab inside the reply is escaped in the log so its fields stay tab-separated.
    const Unsubscriber::Result result = Apply({Reply("+8613900000002", "td\t")});

    EXPECT_EQ(result.numbers, std::vector<std::string>{"13900000002"});
    EXPECT_EQ(Read(folder.Path() / "NameCard" / "NameCardgroup.ini"),
              "[联系组]\r\nGroup=黑名单/\r\n");
    EXPECT_EQ(Read(GroupFile("黑名单")), Card("13900000002", "13900000002") + "\n");
    EXPECT_EQ(LogLines(folder.Path()),
              std::vector<std::string>{"13900000002\ttd\\t\tNameCard/黑名单.txt"});
}

TEST_F(UnsubscriberTest, AnUnreadableBlacklistIsNotWrittenOverAndTheFailureIsCounted) {
    WriteFile(folder.Path(), "NameCard/NameCardgroup.ini", "[联系组]\r\nGroup=黑名单/\r\n");
    // Reading a folder as the blacklist fails, so the number is not added, nothing is logged, and
    // the failure is counted instead.
    fs::create_directories(GroupFile("黑名单"));  // a folder where the file should be

    const Unsubscriber::Result result = Apply({Reply("13800000001", "TD")});

    EXPECT_TRUE(result.numbers.empty());
    EXPECT_EQ(result.failed, 1u);
    EXPECT_TRUE(LogLines(folder.Path()).empty());
}

// Polls through the sandbox (SMS channel 9), with the contacts page and the receive room in
// one window, as the desktop client wires them.
class UnsubscribePollTest : public test::SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        // The received-records folder must exist for the poll to store replies. The contact name
        // lets the card for 13800000001 carry "张三".
        fs::create_directories(records::Folder(folder.Path(), RecordKind::Received));
        UseAccount(AccountKind::Sms, 9);
        host->contactNames["13800000001"] = "张三";
    }
    void Reply(const std::string& number, const std::string& text) {
        // Queues one reply from number with text for the next poll to collect.
        m_sandbox.AddReply(kSmsReplies, {"", number, "5501", text, "20261213091500"});
    }
    std::string Blacklist() const {
        return files::ReadFile(folder.Path() / "NameCard" / files::FsPath("黑名单.txt"))
            .value_or("<missing>");
    }
    void StartWindow(bool withBlacklist = true) {
        WriteFile(folder.Path(), "NameCard/NameCardgroup.ini",
                  withBlacklist ? "[联系组]\r\nGroup=客户/黑名单/\r\n" : "[联系组]\r\nGroup=客户/\r\n");
        WriteFile(folder.Path(), "NameCard/客户.txt", Card("张三", "13800000001") + "\r\n");
        if (withBlacklist)
            WriteFile(folder.Path(), "NameCard/黑名单.txt", Card("Bad", "13500000009") + "\r\n");
        // The address book page is attached before OnInitDialog. The room's callback then tells
        // the page whenever the blacklist file changes, and clearing messages leaves only what the
        // test's own steps produce.
        dlg.AttachRoom(RoomId::AddressBook, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.OnMovieCommand("IDF_CLIENTNAME", "");
        room = std::make_unique<ReceiveRoom>(dlg, *host, nullptr);
        room->SetBlacklistChanged([this] { page.BlacklistChanged(); });
        dlg.AttachRoom(RoomId::Receive, room.get());
        ui.messages.clear();
    }
    void ShowBlacklist() {
        const TreeModel& tree = dlg.Controls().Get(ctl::kGroupTree).tree;
        // Root 1 is the second group in the ini's order, 黑名单.
        dlg.OnTreeInput({TreeInput::Type::Click, ctl::kGroupTree, tree.Roots().at(1)});
    }
    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        for (const ListRow& row : dlg.Controls().Get(ctl::kContactList).list.rows)
            names.push_back(row.cells.at(0));
        return names;
    }
    void PollInWindow() {
        // The poll message is sent first, then every message it posts is fed back through the
        // dialog as the window would handle it.
        dlg.OnMessage(kMsgPollReplies, 0, 0);
        ui.RunPosted([this](const test::ScriptedUi::Posted& p) {
            dlg.OnMessage(p.message, p.wParam, p.lParam);
        });
    }

    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    AddressBookPage page{dlg, nullptr};
    std::unique_ptr<ReceiveRoom> room;
};

TEST_F(UnsubscribePollTest, APollStoresEveryReplyAndBlacklistsTheUnsubscribers) {
    Reply("13800000001", "td");
    Reply("13900000002", "ＴＤ");
    Reply("13700000003", "请勿退订");

    ReplyPoller poller(*host);
    const ReplyPoller::Result result = poller.Poll();

    // Every reply is stored as a received record, unsubscribe or not. With no book yet, the
    // blacklist file is created holding just the two new cards.
    ASSERT_EQ(result.stored.size(), 3u);
    EXPECT_EQ(RecordFolder(folder.Path(), RecordKind::Received).FileNames().size(), 3u);
    EXPECT_EQ(result.stored[1].record.text, "ＴＤ");
    EXPECT_EQ(result.unsubscribed, (std::vector<std::string>{"13800000001", "13900000002"}));
    EXPECT_EQ(Blacklist(),
              Card("张三", "13800000001") + "\n" + Card("13900000002", "13900000002") + "\n");
    EXPECT_EQ(LogLines(folder.Path()),
              (std::vector<std::string>{"13800000001\ttd\tNameCard/黑名单.txt",
                                        "13900000002\tＴＤ\tNameCard/黑名单.txt"}));
}

TEST_F(UnsubscribePollTest, ABlacklistMadeByThePollAppearsInTheOpenWindow) {
    // The book has no blacklist yet: the first unsubscribe makes it.
    StartWindow(false);
    ASSERT_EQ(dlg.Controls().Get(ctl::kGroupTree).tree.Roots().size(), 1u);
    Reply("13900000002", "TD");
    PollInWindow();
    const TreeModel& tree = dlg.Controls().Get(ctl::kGroupTree).tree;
    ASSERT_EQ(tree.Roots().size(), 2u);
    EXPECT_EQ(tree.Item(tree.Roots().at(1)).text, "黑名单");
}

TEST_F(UnsubscribePollTest, SwitchedOffAPollOnlyStoresTheReplies) {
    folder.Write("Parameter/sysconfig.ini", "[退订]\r\nEnabled=0\r\n");
    Reply("13800000001", "TD");

    ReplyPoller poller(*host);
    const ReplyPoller::Result result = poller.Poll();

    // The reply is still stored, but no book folder, card or log line is written.
    EXPECT_EQ(result.stored.size(), 1u);
    EXPECT_TRUE(result.unsubscribed.empty());
    EXPECT_EQ(Blacklist(), "<missing>");
    EXPECT_FALSE(fs::exists(folder.Path() / "NameCard"));
    EXPECT_TRUE(LogLines(folder.Path()).empty());
}

TEST_F(UnsubscribePollTest, TheOpenBlacklistShowsTheNewCardAndItsUnsavedEditsKeepIt) {
    StartWindow();
    ShowBlacklist();
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"Bad"});

    // Unmodified: the page shows the card at once; the notice counts it.
    Reply("13800000001", "TD");
    Reply("13700000003", "谢谢");
    PollInWindow();
    // The notice counts both new replies and the one unsubscriber, while the unmodified page shows
    // the new card at once.
    EXPECT_EQ(dlg.Controls().Text(ctl::kPromptMsgWindow), "提示：收到2条新短信！1 位客户已退订");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Bad", "张三"}));

    // With "Bad" deleted and not yet saved, another reply arrives: the edit stays open, and
    // saving keeps both the deletion and the new card.
    dlg.Controls().InputListSelection(ctl::kContactList, {0});
    // The scripted answers confirm the context-menu action that removes "Bad", as 933 shows.
    ui.messageAnswers = {kIdYes};
    ui.menuAnswers = {5100};
    dlg.OnControlEvent({ControlEvent::Type::ContextMenu, ctl::kContactList, 0});
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"张三"});
    Reply("13900000002", "退出");
    PollInWindow();
    EXPECT_EQ(dlg.Controls().Text(ctl::kPromptMsgWindow), "提示：收到1条新短信！1 位客户已退订");
    // While the edit is unsaved, the page keeps its own list, so the new card appears only in the
    // file, which still holds "Bad".
    EXPECT_EQ(ShownNames(), std::vector<std::string>{"张三"});
    EXPECT_EQ(Blacklist(), Card("Bad", "13500000009") + "\r\n" + Card("张三", "13800000001") +
                               "\n" + Card("13900000002", "13900000002") + "\n");

    // Saving writes the page's list together with the card that arrived meanwhile. "Bad" stays
    // deleted, and every line now ends in "\r\n".
    dlg.OnMovieCommand("IDF_SAVEPHRASE", "");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"张三", "13900000002"}));
    EXPECT_EQ(Blacklist(),
              Card("张三", "13800000001") + "\r\n" + Card("13900000002", "13900000002") + "\r\n");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"确定要删除选定的名单吗?"});

    // The clean-up report counts the blacklisted numbers that unsubscribed; one taken off the
    // blacklist again is not counted.
    const std::vector<std::string> numbers = {"13800000001", "13900000002", "13700000003"};
    page.ShowNumberReport(numbers);
    ASSERT_EQ(ui.numberReportsShown.size(), 1u);
    const auto& summary = ui.numberReportsShown[0].summary;
    // Entries 4 and 5 of the summary carry the blacklist count and the unsubscribed count.
    ASSERT_GE(summary.size(), 6u);
    EXPECT_EQ(summary[4], (std::pair<std::string, std::string>{"黑名单号码: ", "2"}));
    EXPECT_EQ(summary[5], (std::pair<std::string, std::string>{"已退订号码: ", "2"}));
    dlg.Controls().InputListSelection(ctl::kContactList, {1});
    ui.messageAnswers = {kIdYes};
    ui.menuAnswers = {3000};  // moved out to "客户": the undo
    dlg.OnControlEvent({ControlEvent::Type::ContextMenu, ctl::kContactList, 1});
    // After 13900000002 moves to 客户, both counts drop to 1, so an unsubscribed number is counted
    // only while it is still on the blacklist.
    page.ShowNumberReport(numbers);
    ASSERT_EQ(ui.numberReportsShown.size(), 2u);
    EXPECT_EQ(ui.numberReportsShown[1].summary[4],
              (std::pair<std::string, std::string>{"黑名单号码: ", "1"}));
    EXPECT_EQ(ui.numberReportsShown[1].summary[5],
              (std::pair<std::string, std::string>{"已退订号码: ", "1"}));
}

}  // namespace
}  // namespace mervane
