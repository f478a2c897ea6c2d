/*
 * Tests how CTarvexDlg routes movie commands, menu commands, messages, keys, timers and tree input
 * to the rooms attached to it. DispatchTest attaches a RecordingRoom for each of seven room ids
 * before OnInitDialog, issues commands with Cmd and takes a room's log with Log. Log also empties
 * that log, so each check sees only what arrived since the one before. Other tests check the
 * command table's owners, the tray and system menus, timer posts and the busy state held while a
 * provider call waits. Key handling and the drag area are tested last.
 */
#include <gtest/gtest.h>

#include "common/http_wait_scope.h"
#include "shell/command_table.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

// A room that writes down everything routed to it.
struct RecordingRoom : Room {
    // Each entry is the command with ':argument' added when an argument is given, or 'menu id', or
    // 'enter page'.
    std::vector<std::string> log;
    void OnCommand(std::string_view c, std::string_view a) override {
        log.push_back(std::string(c) + (a.empty() ? "" : ":" + std::string(a)));
    }
    void OnMenuCommand(int id) override { log.push_back("menu " + std::to_string(id)); }
    void OnPageEntered(int page) override { log.push_back("enter " + std::to_string(page)); }
    // Only tree notifications are logged, as 'tree code item', so other control events do not
    // disturb the expected logs.
    void OnControlEvent(const ControlEvent& e) override {
        if (e.type == ControlEvent::Type::TreeNotify)
            log.push_back("tree " + std::to_string(static_cast<int>(e.tree.code)) + " " +
                          std::to_string(e.tree.item));
    }
};

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // std::map keeps element addresses stable as entries are added, so each pointer handed to
        // AttachRoom stays valid while the map holds more rooms.
        for (RoomId id : {RoomId::Mms, RoomId::Phrases, RoomId::Material, RoomId::AddressBook,
                          RoomId::Records, RoomId::Recipients, RoomId::Send})
            dlg.AttachRoom(id, &rooms[id]);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
    }
    void Cmd(const std::string& c, const std::string& a = "") { dlg.OnMovieCommand(c, a); }
    // std::exchange returns the log and leaves an empty one in its place.
    std::vector<std::string> Log(RoomId id) { return std::exchange(rooms[id].log, {}); }

    ProgramFolder folder;
    ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    std::map<RoomId, RecordingRoom> rooms;
};

TEST_F(DispatchTest, PageCommandsSwitchControlsAndStatus) {
    Cmd("IDF_SENDMMS");
    EXPECT_EQ(dlg.CurrentPage(), kPageMms);
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kMmsTextEditor));
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kSmsTextEditor));
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "准备");
    // Entering the page logs 'enter 2' in the MMS room.
    EXPECT_EQ(Log(RoomId::Mms), std::vector<std::string>{"enter 2"});

    // The same page again: nothing changes but the status line is set again.
    dlg.SetMMSStatus("已保存");
    // Clearing the variable shows that the repeated command writes the stored MMS status to the
    // status line again.
    dlg.Movie().SetVariable("StatusInfo1", "");
    Cmd("IDF_SENDMMS");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "已保存");
    EXPECT_TRUE(Log(RoomId::Mms).empty());

    Cmd("IDF_RECVINFO");
    EXPECT_EQ(Log(RoomId::Records), std::vector<std::string>{"enter 5"});
    // The detail message opens the browse window; switching to the status page hides it again.
    dlg.OnMessage(kMsgShowDetail, 0, 0);
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    Cmd("IDF_STATUSINFO");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kSendRecordList));
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kRecvList));
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "点击鼠标右键，执行更多任务...");

    // A send page's status written while another page is shown waits for its page.
    dlg.SetMMSStatus("插入图片");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "点击鼠标右键，执行更多任务...");
    Cmd("IDF_SENDMMS");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo1"), "插入图片");
}

TEST_F(DispatchTest, CommandsReachTheirRoomsExactlyAsWritten) {
    Cmd("IDF_SENDMMS");
    Cmd("IDF_MANUALSELECTFRAME", "3");
    // Commands match only as written, so the lowercase form reaches no room; the unknown command
    // and the send-mail command add nothing to the logs checked here.
    Cmd("idf_manualselectframe", "4");  // letter case matters
    Cmd("IDF_NOSUCHCOMMAND");
    Cmd("IDF_SENDMAIL");
    Cmd("IDF_ADDPHONE");
    EXPECT_EQ(Log(RoomId::Mms), (std::vector<std::string>{"enter 2", "IDF_MANUALSELECTFRAME:3"}));
    EXPECT_EQ(Log(RoomId::Recipients), std::vector<std::string>{"IDF_ADDPHONE"});

    // Picture commands only on the MMS page, address-book backup only on the contacts page.
    Cmd("IDF_SENDSMS");
    // Issued on the SMS page, the picture command does not reach the MMS room, and the export
    // command does not reach the address book while its page is not shown.
    Cmd("IDF_ADDPICTURE");
    Cmd("IDF_EXPORTPHRASE");
    EXPECT_TRUE(Log(RoomId::Mms).empty());
    EXPECT_TRUE(Log(RoomId::AddressBook).empty());
    Cmd("IDF_CLIENTNAME");
    Cmd("IDF_EXPORTPHRASE");
    // Once the contacts page is shown, the same export command reaches the address book.
    EXPECT_EQ(Log(RoomId::AddressBook), (std::vector<std::string>{"enter 9", "IDF_EXPORTPHRASE"}));
}

TEST_F(DispatchTest, LibraryCommandsFollowThePageShown) {
    struct Case {
        const char* page;
        RoomId room;
        std::vector<std::string> expected;
    };
    // Each library page sends the same five commands to its own room; the expected logs show the
    // edit, new and delete commands arriving as menu ids, and the material room getting no save
    // command.
    const Case cases[] = {
        {"IDF_SMSSTORAGE", RoomId::Phrases,
         {"enter 7", "IDF_ADDGROUP", "menu 5104", "menu 5105", "menu 5103", "IDF_SAVEPHRASE"}},
        {"IDF_MMSSTORAGE", RoomId::Material,
         {"enter 8", "IDF_ADDGROUP", "menu 5107", "menu 5108", "menu 5106"}},
        {"IDF_CLIENTNAME", RoomId::AddressBook,
         {"enter 9", "IDF_ADDGROUP", "menu 5101", "menu 5102", "menu 5100", "IDF_SAVEPHRASE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Cmd(c.page);
        for (const char* cmd : {"IDF_ADDGROUP", "IDF_EDITPHRASE", "IDF_NEWPHRASE", "IDF_DELETEPHRASE",
                                "IDF_SAVEPHRASE"})
            Cmd(cmd);
        EXPECT_EQ(Log(c.room), c.expected);
    }
    // On the home page no library room is shown, so the group command reaches no room.
    Cmd("IDF_HOME");
    Cmd("IDF_ADDGROUP");
    for (auto& [id, room] : rooms) EXPECT_TRUE(room.log.empty());
}

TEST(CommandTable, EveryCommandHasItsOwnerAndMenusTheirs) {
    // Every entry in the table must be found again by its own command string.
    for (const CommandEntry& e : CommandTable()) EXPECT_NE(FindCommand(e.command), nullptr);
    EXPECT_EQ(FindCommand("IDF_SENDFILE")->owner, RoomId::Send);
    EXPECT_EQ(FindCommand("IDF_STATUSREPORT")->owner, RoomId::Reports);
    EXPECT_EQ(PageOfCommand("IDF_CONTACTUS"), kPageContactUs);
    struct Case {
        int id;
        RoomId owner;
    };
    // Menu ids map to their owners; the None cases are ids owned by no room.
    for (const Case& c : {Case{2117, RoomId::Records}, Case{2104, RoomId::Recipients},
                          Case{3255, RoomId::AddressBook}, Case{5136, RoomId::AddressBook},
                          Case{5103, RoomId::Phrases}, Case{5138, RoomId::Mms},
                          Case{5111, RoomId::Recipients}, Case{5120, RoomId::Send},
                          Case{2112, RoomId::SmsCompose}, Case{5107, RoomId::Material},
                          Case{1000, RoomId::None}, Case{2003, RoomId::None},
                          Case{5112, RoomId::None}, Case{5113, RoomId::None}}) {
        EXPECT_EQ(OwnerOfMenuCommand(c.id), c.owner) << c.id;
    }
}

TEST_F(DispatchTest, MinimiseAndTrayRestore) {
    Cmd("IDF_SHOWMINIMIZED");
    EXPECT_TRUE(ui.minimized);
    dlg.OnMessage(kMsgTray, 0, kWmLButtonDown);
    EXPECT_FALSE(ui.minimized);

    // The answer is queued before the right click, so the tray menu returns it as the item chosen.
    ui.menuAnswers.push_back(kCmdTrayToggle);
    dlg.OnMessage(kMsgTray, 0, kWmRButtonDown);
    ASSERT_EQ(ui.menus.size(), 1u);
    // The menu shown while the window is up offers minimise first; after the toggle, the next
    // menu, menus[1], offers maximise in that place.
    EXPECT_EQ(ui.menus[0][0].text, "最小化&M");
    EXPECT_EQ(ui.menus[0][1].text, "退出&X");
    EXPECT_TRUE(ui.menus[0][2].separator);
    EXPECT_EQ(ui.menus[0][3].id, kCmdTrayAbout);
    EXPECT_TRUE(ui.minimized);

    ui.menuAnswers.push_back(kCmdTrayAbout);
    dlg.OnMessage(kMsgTray, 0, kWmRButtonDown);
    EXPECT_EQ(ui.menus[1][0].text, "最大化&M");
    EXPECT_EQ(ui.aboutShown, 1);
    // Of these two calls, the about command returns true and shows the about box again; the
    // minimise command returns false.
    EXPECT_TRUE(dlg.OnSysCommand(kCmdSysAbout));
    EXPECT_FALSE(dlg.OnSysCommand(kCmdSysMinimize));
    EXPECT_EQ(ui.aboutShown, 2);

    // The system menu: about, minimise, close.
    ui.minimized = false;
    // One answer is queued for each OnSystemMenu call; the 0 answer picks none of the items, and
    // the close answer ends the dialog.
    for (int chosen : {kCmdSysAbout, kCmdSysMinimize, 0, kCmdSysClose}) {
        ui.menuAnswers.push_back(chosen);
        dlg.OnSystemMenu();
    }
    EXPECT_EQ(ui.menus.back().back().text, "关于 Zorvant-Mervane(&A)...");
    EXPECT_EQ(ui.aboutShown, 3);
    EXPECT_TRUE(ui.minimized);
    EXPECT_TRUE(ui.ended);
}

TEST_F(DispatchTest, TimersPostTheirMessages) {
    ui.posted.clear();
    // The first reply tick posts nothing; the test expects the poll message only on the second
    // tick.
    dlg.OnTimer(kTimerReplies);
    EXPECT_TRUE(ui.posted.empty());
    dlg.OnTimer(kTimerReplies);
    ASSERT_EQ(ui.posted.size(), 1u);
    EXPECT_EQ(ui.posted[0].message, kMsgPollReplies);

    ui.posted.clear();
    // Without the changed mark the thumbnail timer posts nothing.
    dlg.OnTimer(kTimerThumbnails);
    EXPECT_TRUE(ui.posted.empty());
    FrameThumbnails thumbs;
    thumbs.pictures[0] = "/p/TempImage1.jpg";
    thumbs.pictures[11] = "/p/TempImage12.jpg";
    // The mask reaches the movie in decimal: 0x801 is written as '2049'.
    thumbs.textMask = 0x801;
    thumbs.soundMask = 2;
    // The lambda captures thumbs by value, so later changes to the local struct do not reach the
    // dialog.
    dlg.SetThumbnailSource([thumbs] { return thumbs; });
    dlg.SetThumbnailsChanged();
    dlg.OnTimer(kTimerThumbnails);
    dlg.OnTimer(kTimerThumbnails);  // the mark was cleared: posted once
    ASSERT_EQ(ui.posted.size(), 1u);
    EXPECT_EQ(ui.posted[0].message, kMsgThumbnails);
    // The posted wParam and lParam are passed back exactly as received.
    dlg.OnMessage(kMsgThumbnails, ui.posted[0].wParam, ui.posted[0].lParam);
    EXPECT_EQ(dlg.Movie().Variable("PictureFile1"), "/p/TempImage1.jpg");
    EXPECT_EQ(dlg.Movie().Variable("PictureFile12"), "/p/TempImage12.jpg");
    EXPECT_EQ(dlg.Movie().Variable("TextMark"), "2049");
    EXPECT_EQ(dlg.Movie().Variable("SoundMark"), "2");
    // wParam 11 with lParam 0 clears only PictureFile12, the same picture that pictures[11]
    // filled, and leaves PictureFile1 alone.
    dlg.OnMessage(kMsgThumbnails, 11, 0);
    EXPECT_EQ(dlg.Movie().Variable("PictureFile12"), "");
    EXPECT_EQ(dlg.Movie().Variable("PictureFile1"), "/p/TempImage1.jpg");
}

// A provider call of the window (HttpWaitScope::Pause stands in for the transport's waits):
// the window's turn comes at each wait, the commands that arrive meanwhile are dropped, a close
// waits for the call, and a poll that came due runs once after the outermost bracket.
TEST_F(DispatchTest, WhileAProviderCallWaitsCommandsAreDroppedAndAPollIsHeld) {
    // Counts only poll messages routed to the receive room.
    struct PollRoom : Room {
        int polls = 0;
        void OnMessage(int message, std::int64_t, std::int64_t) override {
            polls += message == kMsgPollReplies;
        }
    } receive;
    dlg.AttachRoom(RoomId::Receive, &receive);
    // Delivers the posted messages through OnMessage, as the message loop would.
    auto deliver = [&] {
        ui.RunPosted([&](const auto& p) { dlg.OnMessage(p.message, p.wParam, p.lParam); });
    };
    Cmd("IDF_SENDSMS");
    Log(RoomId::Recipients);
    ui.posted.clear();
    // Runs at each of the window's turns inside a wait; everything it sends must be dropped or
    // held.
    ui.duringCall = [&] {
        Cmd("IDF_SENDFILE");
        Cmd("IDF_ADDPHONE");
        dlg.OnMenuCommand(kCmdTrayExit);
        dlg.OnClose();
        dlg.OnTimer(kTimerReplies);
        dlg.OnTimer(kTimerReplies);  // the poll comes due
        deliver();
        deliver();
    };
    {
        // Nested busy scopes: the inner one ending does not end the call, only the outer one does.
        const CTarvexDlg::BusyScope outer(dlg);
        {
            const CTarvexDlg::BusyScope inner(dlg);
            HttpWaitScope::Pause(120);
        }
        EXPECT_TRUE(ui.posted.empty());  // the outer call still runs
        HttpWaitScope::Pause(120);
        // Still busy inside the outer scope after the inner scope has ended.
        EXPECT_TRUE(dlg.Busy());
    }
    // The counts fit one turn per 60 of pause while busy: the two pauses of 120 give 4, the later
    // pause of 60 gives a fifth, and the pause outside any call adds none.
    EXPECT_EQ(ui.keepAliveCalls, 4);
    // The send and recipient commands issued during the call were dropped, and the exit menu
    // command and the close did not end the window.
    EXPECT_TRUE(Log(RoomId::Send).empty());
    EXPECT_TRUE(Log(RoomId::Recipients).empty());
    EXPECT_FALSE(ui.ended);
    // The held poll is posted once the outer scope ends but not yet delivered, so the receive room
    // has counted none.
    EXPECT_EQ(receive.polls, 0);

    // A second call of the same handler holds a poll again: the one already posted serves.
    ui.duringCall = [&] { dlg.OnMessage(kMsgPollReplies, 0, 0); };
    {
        const CTarvexDlg::BusyScope again(dlg);
        HttpWaitScope::Pause(60);
    }
    ui.duringCall = nullptr;
    // Only one poll message is queued, although a second came due inside the new call.
    ASSERT_EQ(ui.posted.size(), 1u);
    EXPECT_EQ(ui.posted[0].message, kMsgPollReplies);
    deliver();
    EXPECT_EQ(receive.polls, 1);

    // After the call nothing waits on the window: its turn no longer comes, commands arrive.
    HttpWaitScope::Pause(120);
    EXPECT_EQ(ui.keepAliveCalls, 5);
    Cmd("IDF_SENDFILE");
    // With no call running, commands reach their rooms again.
    EXPECT_EQ(Log(RoomId::Send), std::vector<std::string>{"IDF_SENDFILE"});
}

TEST_F(DispatchTest, KeysNeverCloseTheWindow) {
    Cmd("IDF_SENDMMS");
    // Enter in the number edit is consumed either way; '1380' adds no number, while '13800' sends
    // IDF_ADDPHONE to the recipients room.
    dlg.Controls().InputText(ctl::kMmsNumberEdit, "1380");
    EXPECT_EQ(dlg.OnKey(Key::Enter, ctl::kMmsNumberEdit, false), KeyAction::Consume);
    EXPECT_TRUE(Log(RoomId::Recipients).empty());
    dlg.Controls().InputText(ctl::kMmsNumberEdit, "13800");
    EXPECT_EQ(dlg.OnKey(Key::Enter, ctl::kMmsNumberEdit, false), KeyAction::Consume);
    EXPECT_EQ(Log(RoomId::Recipients), std::vector<std::string>{"IDF_ADDPHONE"});

    // In the text editor Enter goes to the control, while Escape is consumed so it cannot close
    // the dialog; Enter in the subject is consumed.
    EXPECT_EQ(dlg.OnKey(Key::Enter, ctl::kMmsTextEditor, false), KeyAction::PassToControl);
    EXPECT_EQ(dlg.OnKey(Key::Escape, ctl::kMmsTextEditor, false), KeyAction::Consume);
    EXPECT_EQ(dlg.OnKey(Key::Enter, ctl::kMmsSubject, false), KeyAction::Consume);
    Cmd("IDF_CONTACTUS");
    // On the contact page Enter in this control moves focus on, while in the message field it goes
    // to the control.
    EXPECT_EQ(dlg.OnKey(Key::Enter, 1096, false), KeyAction::FocusNext);
    EXPECT_EQ(dlg.OnKey(Key::Enter, ctl::kContactFormMessage, false), KeyAction::PassToControl);
    Cmd("IDF_CLIENTNAME");
    // With the last argument true, Escape on the group tree goes to the control and the window
    // stays open.
    EXPECT_EQ(dlg.OnKey(Key::Escape, ctl::kGroupTree, true), KeyAction::PassToControl);
    EXPECT_FALSE(ui.ended);

    // The test writes the help file into the program folder so that F1 opens it once.
    folder.Write("Mervane用户手册.html", "<html></html>");
    EXPECT_EQ(dlg.OnKey(Key::F1, 0, false), KeyAction::Consume);
    EXPECT_EQ(ui.helpOpened.size(), 1u);
}

TEST_F(DispatchTest, TreeGesturesReachTheModelAndTheOwner) {
    // Builds a group with two children and expands it so that both can be clicked.
    TreeModel& tree = dlg.Controls().Tree(ctl::kGroupTree);
    const TreeItemId group = tree.Insert(kNoItem, "组");
    const TreeItemId a = tree.Insert(group, "a"), b = tree.Insert(group, "b");
    tree.Expand(group);
    dlg.OnTreeInput({TreeInput::Type::Click, ctl::kGroupTree, a});
    // The second click, with its first flag set, keeps a selected and adds b.
    dlg.OnTreeInput({TreeInput::Type::Click, ctl::kGroupTree, b, true, false});
    EXPECT_EQ(tree.SelectedItems(), (std::vector<TreeItemId>{a, b}));
    // Collapsing the group clears the selection of its children.
    dlg.OnTreeInput({TreeInput::Type::Collapse, ctl::kGroupTree, group});
    EXPECT_EQ(tree.SelectedCount(), 0);
    // Notifications arrive in this order: code 1 for a, then 0 and 1 for b; the collapse adds
    // none.
    const std::vector<std::string> expected = {"tree 1 " + std::to_string(a), "tree 0 " + std::to_string(b),
                                               "tree 1 " + std::to_string(b)};
    EXPECT_EQ(Log(RoomId::AddressBook), expected);
}

TEST(DragArea, TopBandButNotTheMovieButtons) {
    // Traced: y 10 is in the top band at both ends; at x 700, y 30 falls on the movie's buttons; y
    // 60 is draggable again; y 65 is below the band.
    EXPECT_TRUE(CTarvexDlg::IsDragArea(10, 10));
    EXPECT_TRUE(CTarvexDlg::IsDragArea(795, 10));   // right end above the buttons
    EXPECT_FALSE(CTarvexDlg::IsDragArea(700, 30));  // minimise and close
    EXPECT_TRUE(CTarvexDlg::IsDragArea(700, 60));
    EXPECT_FALSE(CTarvexDlg::IsDragArea(10, 65));
}

}  // namespace
}  // namespace mervane
