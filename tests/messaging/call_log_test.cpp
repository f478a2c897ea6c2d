/*
 * Checks how the per-channel call logs are turned into the text of the receive room's browse
 * window. LogText writes a log file with a Count and numbered Time/Phone slots, and Line and Lines
 * build the text expected for those slots, so each case compares what CallLog::Text reads back
 * against a hand-built expectation. The room tests drive ReceiveRoom through control clicks on a
 * real dialog, then check the window, the status variable and the files left on disk.
 */
#include "messaging/call_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "messaging/receive_room.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/messaging/send_fixture.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

using test::ProgramFolder;

// A log file with "Count" and the given slots filled (slot n: time "T<n>", number "1390000<n>").
std::string LogText(int count, const std::set<int>& slots) {
    // Count names the newest slot, as the cases below read it; slots missing from the set are left
    // out of the file, which lets a case leave a hole inside the ring.
    std::string text = "[来电]\r\nCount=" + std::to_string(count) + "\r\n";
    for (int slot : slots) {
        text += "Time" + std::to_string(slot) + "=T" + std::to_string(slot) + "\r\n";
        text += "Phone" + std::to_string(slot) + "=1390000" + std::to_string(slot) + "\r\n";
    }
    return text;
}

// Expected text for one call: its time on one line, then the channel and the number, with the
// contact name and a comma in front when one is given, e.g. Line(2, 2, "张三") gives
// "T2\r\n2号通道来电：张三,13900002\r\n".
std::string Line(int channel, int slot, const std::string& name = "") {
    return "T" + std::to_string(slot) + "\r\n" + std::to_string(channel) + "号通道来电：" +
           (name.empty() ? "" : name + ",") + "1390000" + std::to_string(slot) + "\r\n";
}

std::string Lines(int channel, const std::vector<int>& slots) {
    std::string text;
    for (int slot : slots) text += Line(channel, slot);
    return text;
}

std::set<int> Range(int from, int to) {
    std::set<int> slots;
    for (int i = from; i <= to; ++i) slots.insert(i);
    return slots;
}

// Concatenates inclusive runs in the order given, so {{4, 100}, {1, 3}} lists 4 through 100 and
// then 1 through 3, the order a full ring is read in when Count is 3.
std::vector<int> Order(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> slots;
    for (auto [from, to] : runs)
        for (int i = from; i <= to; ++i) slots.push_back(i);
    return slots;
}

TEST(CallLogTest, WalksEachRingFromItsOldestCallToTheLast) {
    const struct {
        const char* name;
        int count;
        std::set<int> slots;
        std::vector<int> expected;
    } cases[] = {
        {"ring not full yet", 3, Range(1, 3), {1, 2, 3}},
        {"full ring", 3, Range(1, 100), Order({{4, 100}, {1, 3}})},
        {"full ring ending at 100", 100, Range(1, 100), Order({{1, 100}})},
        {"empty slot inside the ring", 3, {1, 3}, {1, 3}},
        {"empty log", 0, Range(1, 3), {}},
    };
    // Each case gets a fresh folder, so no log written by an earlier case is read.
    for (const auto& c : cases) {
        ProgramFolder folder;
        folder.Write("callingphone1.txt", LogText(c.count, c.slots));
        EXPECT_EQ(CallLog(folder.Path()).Text({}), Lines(1, c.expected)) << c.name;
    }
}

TEST(CallLogTest, ListsTheChannelsInOrderWithTheCallersContactName) {
    ProgramFolder folder;
    // Channel 16 is written first and "16" sorts before "2" as text, yet the expected text lists
    // channel 2 first, so the channels go by number.
    folder.Write("callingphone16.txt", LogText(1, {1}));
    folder.Write("callingphone2.txt", LogText(2, {1, 2}));
    const NameLookup lookup = [](const std::string& n) {
        return n == "13900002" ? std::string("张三") : std::string();
    };
    EXPECT_EQ(CallLog(folder.Path()).Text(lookup), Line(2, 1) + Line(2, 2, "张三") + Line(16, 1));
}

class CallLogRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        host = std::make_unique<test::TestSendHost>(ui, folder.Path(), nullptr);
        room = std::make_unique<ReceiveRoom>(dlg, *host, nullptr);
    }
    void Click(int id) { room->OnControlEvent({ControlEvent::Type::Clicked, id}); }

    ProgramFolder folder;
    test::ScriptedUi ui;
    // Declared after folder and ui because its initializer reads both, and members are built in
    // declaration order.
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    std::unique_ptr<test::TestSendHost> host;
    std::unique_ptr<ReceiveRoom> room;
};

TEST_F(CallLogRoomTest, ShowsTheLogWithTheClearButtonAndClearsItOnYes) {
    folder.Write("callingphone1.txt", LogText(1, {1}));
    folder.Write("callingphone7.txt", LogText(1, {1}));
    dlg.Movie().SetVariable("StatusInfo2", "提示：收到1条新短信！");
    Click(ctl::kRecvRefresh);

    const ControlSet& controls = dlg.Controls();
    EXPECT_TRUE(controls.Visible(ctl::kBrowseMsgWindow));
    EXPECT_EQ(controls.Check(ctl::kBrowseMsgWindow), 1);
    EXPECT_EQ(controls.Text(ctl::kBrowseMsgWindow), Line(1, 1) + Line(7, 1));
    EXPECT_TRUE(dlg.Movie().WasSet("StatusInfo2"));
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo2"), "");

    // The first click is answered No and must leave the files and the window alone; the second,
    // answered Yes, deletes every log and hides the window, and each click asks the question once.
    ui.messageAnswers = {kIdNo, kIdYes};
    Click(ctl::kBrowseMsgWindow);
    EXPECT_TRUE(std::filesystem::exists(folder.File("callingphone7.txt")));
    EXPECT_TRUE(controls.Visible(ctl::kBrowseMsgWindow));
    Click(ctl::kBrowseMsgWindow);
    EXPECT_FALSE(std::filesystem::exists(folder.File("callingphone1.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("callingphone7.txt")));
    EXPECT_FALSE(controls.Visible(ctl::kBrowseMsgWindow));
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{ReceiveRoom::kClearQuestion, ReceiveRoom::kClearQuestion}));
}

TEST_F(CallLogRoomTest, AnEmptyLogLeavesTheWindowClosed) {
    // A log whose Count is 0 yields no text, so the refresh neither opens the window nor shows a
    // message.
    folder.Write("callingphone3.txt", LogText(0, {}));
    Click(ctl::kRecvRefresh);
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    EXPECT_EQ(dlg.Controls().Text(ctl::kBrowseMsgWindow), "");
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace mervane
