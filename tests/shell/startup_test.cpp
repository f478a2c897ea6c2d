/*
 * Drives the main window's start-up and close through a scripted user interface and a temporary
 * program folder, then checks folders, files, messages, timers and controls. The fixture builds a
 * CTarvexDlg on each Start, attaches the question room and the segment database, calls
 * OnInitDialog and then drains whatever was posted, so a close request raised during start-up ends
 * the window as the message loop would. Each test queues its login or registration answers on the
 * ui before Start, because an empty login script answers Exit. The last test checks the
 * single-instance lock on its own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "addressbook/segment_database.h"
#include "shell/control_ids.h"
#include "shell/instance_lock.h"
#include "shell/tarvex_dlg.h"
#include "shell/working_folders.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

// A room that records the close question and answers it as told.
struct QuestionRoom : Room {
    // What the next close question gets; false refuses the close.
    bool answer = true;
    // Counts close questions, so tests can prove that a failure before the window is up asks
    // nothing.
    int asked = 0;
    bool OnQueryClose() override {
        ++asked;
        return answer;
    }
};

class StartupTest : public ::testing::Test {
protected:
    // Starts the window; the posted close request (if any) is run as the message loop would.
    bool Start(const std::string& exe = {}) {
        // An empty exe means the folder's own executable path; tests pass another path to make the
        // program folder unusable.
        dlg = std::make_unique<CTarvexDlg>(ui, exe.empty() ? folder.ExecutablePath() : exe,
                                           folder.MovieChecksum());
        dlg->AttachRoom(RoomId::Mms, &mms);
        dlg->AttachNumberDatabase(&segments);
        const bool ok = dlg->OnInitDialog();
        // The posted messages run only after OnInitDialog returns, in the order posted, as a real
        // message loop would run them.
        ui.RunPosted([&](const ScriptedUi::Posted& p) { dlg->OnMessage(p.message, p.wParam, p.lParam); });
        return ok;
    }

    ProgramFolder folder;
    ScriptedUi ui;
    QuestionRoom mms;
    SegmentDatabase segments;
    std::unique_ptr<CTarvexDlg> dlg;
};

TEST_F(StartupTest, FreshInstallationCreatesFoldersAndRegistersFirstUser) {
    // The login dialog answers Register and the new-user form is filled with matching password and
    // confirmation.
    ui.Register("alice", "pw", "pw");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(ui.ended);
    // Only the size of the user file is checked, not its contents.
    EXPECT_EQ(std::filesystem::file_size(folder.File("Parameter/User.bin")), 160u);
    for (const char* f : WorkingFolders())
        EXPECT_TRUE(std::filesystem::is_directory(folder.File(f))) << f;
    // The key of the user file is private to its owner.
    const auto perms = std::filesystem::status(folder.File("Parameter/User.key")).permissions();
    // Only the permission bits are compared, so the key file must allow exactly owner read and
    // write.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const NavigationMovie& movie = dlg->Movie();
    EXPECT_EQ(movie.Variable("m_PRODUCTTYPE"), "登录用户:alice");
    EXPECT_EQ(movie.Variable("m_SMSACCOUNTBALANCE"), "0 条");
    EXPECT_EQ(movie.Variable("m_MMSACCOUNTBALANCE"), "0 条");
    EXPECT_EQ(movie.Variable("m_SMSType"), "0");
    EXPECT_EQ(movie.Variable("IDF_STATUSREPORT"), "false");
    EXPECT_EQ(movie.Variable("m_SOFTWAREVERSION").rfind("软件版本:", 0), 0u);
    // Start-up arms exactly these three timers, with these ids and intervals.
    EXPECT_EQ((std::map<int, int>{{100, 1000}, {103, 60000}, {104, 1000}}), ui.timers);
    EXPECT_EQ(dlg->PageStatus(4), "点击鼠标右键，执行更多任务...");
    EXPECT_EQ(dlg->PageStatus(2), "准备");
    EXPECT_EQ(dlg->Controls().Check(ctl::kPermitRecvSms), 1);
    EXPECT_EQ(dlg->Controls().Check(ctl::kSmsSendNow), 1);
    EXPECT_EQ(dlg->Controls().Check(ctl::kPlayTimeThisFrame), 1);
    // No mobile.db was made in this folder, so the segment database stays closed.
    EXPECT_FALSE(segments.IsOpen());
    // Nothing was written to the settings file by start-up.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/sysconfig.ini")));
}

TEST_F(StartupTest, ExistingTreeIsLeftAloneAndMissingParentComesFirst) {
    // Builds the whole working tree, then removes one parent folder along with the folder nested
    // in it.
    for (const char* f : WorkingFolders()) std::filesystem::create_directories(folder.File(f));
    std::filesystem::remove_all(folder.File("SendMMSFile"));
    // An empty password with an empty confirmation is accepted at registration.
    ui.Register("bob", "", "");
    ASSERT_TRUE(Start());
    // The nested folder can only exist if its missing parent was made first.
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("SendMMSFile/SendMMSFile")));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(StartupTest, ReadOnlyProgramFolderReportsOnceAndCloses) {
    std::string exe = folder.ExecutablePath();
    // Permission bits do not stop root, so for root the test moves the executable into a folder
    // that does not exist.
    if (geteuid() == 0) {
        // root writes into read-only folders; a program folder that cannot hold folders at
        // all fails the same way.
        exe = (folder.Path() / "gone" / "mervane").string();
    } else {
        // Read and execute only: the folder can be listed but nothing can be created in it.
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_exec);
    }
    EXPECT_FALSE(Start(exe));
    // Exactly one message, shown once and not repeated for each folder that fails.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"创建系统文件失败，请用管理员权限运行该程序！"});
    EXPECT_TRUE(ui.ended);
    EXPECT_EQ(mms.asked, 0);  // failing before the window is up: no save questions
    // Folder creation fails before the login step, so no login dialog is shown.
    EXPECT_TRUE(ui.loginShown.empty());
    // Creation stops at the first failure, so later folders such as this one are never made.
    EXPECT_FALSE(std::filesystem::exists(folder.File("SaveMMSFile")));
}

// Each case gets its own folder and ui, so damage from one case cannot reach the next.
TEST_F(StartupTest, MovieMissingOrChangedEndsSilently) {
    struct Case {
        const char* name;
        std::function<void(ProgramFolder&)> damage;
        // Whether OnInitDialog should succeed after the damage.
        bool starts;
    };
    const Case cases[] = {
        {"missing", [](ProgramFolder& f) { std::filesystem::remove(f.File("Parameter/config.bin")); },
         false},
        {"one byte changed",
         [](ProgramFolder& f) {
             std::string movie = f.Read("Parameter/config.bin");
             // Flipping one bit of a summed byte changes the sum, so the check must fail.
             movie[3] ^= 0x20;
             f.Write("Parameter/config.bin", movie);
         },
         false},
        {"odd last byte changed",  // a block's odd last byte is not summed
         [](ProgramFolder& f) {
             std::string movie = f.Read("Parameter/config.bin");
             // This assertion returns from the lambda only; the size must be odd for the last byte
             // to stand alone.
             ASSERT_EQ(movie.size() % 2, 1u);
             movie.back() ^= 0x20;
             f.Write("Parameter/config.bin", movie);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder f;
        c.damage(f);
        ScriptedUi u;
        u.Register("carol", "x", "x");
        // The expected checksum is the one ProgramFolder computed before the damage.
        CTarvexDlg d(u, f.ExecutablePath(), f.MovieChecksum());
        EXPECT_EQ(d.OnInitDialog(), c.starts);
        u.RunPosted([&](const ScriptedUi::Posted& p) { d.OnMessage(p.message, p.wParam, p.lParam); });
        // A missing or changed movie ends the window without any message.
        EXPECT_TRUE(u.messages.empty());
        EXPECT_EQ(u.ended, !c.starts);
    }
}

TEST_F(StartupTest, StartFailuresShowTheirMessage) {
    // A settings file present before start with this value makes start-up fail with the memory
    // message.
    folder.Write("Parameter/sysconfig.ini", "[电话号码]\r\nMaxSelectPhoneNumber=0\r\n");
    EXPECT_FALSE(Start());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"系统内存不够！"});
    EXPECT_TRUE(ui.ended);
    // Start-up failures end the window without asking the rooms to save.
    EXPECT_EQ(mms.asked, 0);
}

TEST_F(StartupTest, ProgramPathWithoutFolderIsASystemError) {
    // A bare name has no parent folder to work from, which start-up reports as a system error.
    EXPECT_FALSE(Start("mervane"));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"系统错误！"});
    EXPECT_TRUE(ui.ended);
}

TEST_F(StartupTest, AbandonedLoginClosesWithoutMessage) {
    // Nothing is scripted, so the login dialog answers Exit.
    EXPECT_FALSE(Start());  // the scripted login dialog answers "退出"
    EXPECT_EQ(ui.loginShown.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.ended);
    // Leaving at the login means no timer is ever armed.
    EXPECT_TRUE(ui.timers.empty());
}

TEST_F(StartupTest, SegmentDatabaseOpensWhenPresent) {
    sqlite3* db = nullptr;
    std::filesystem::create_directories(folder.File("DBMMSFile"));
    ASSERT_EQ(sqlite3_open(folder.File("DBMMSFile/mobile.db").c_str(), &db), SQLITE_OK);
    // Only the table is created; an empty table is enough for the database to open.
    sqlite3_exec(db, "CREATE TABLE list(num TEXT, city TEXT, cardtype TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ui.Register("dave", "1", "1");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(segments.IsOpen());
}

TEST_F(StartupTest, CloseAsksRoomsAndCancelKeepsEverything) {
    ui.Register("erin", "1", "1");
    ASSERT_TRUE(Start());
    // The room refuses, so the exit must stop with nothing torn down.
    mms.answer = false;
    dlg->OnMovieCommand("IDF_EXIT", "");
    EXPECT_EQ(mms.asked, 1);
    EXPECT_FALSE(ui.ended);
    // All three start-up timers are still armed after the refused close.
    EXPECT_EQ(ui.timers.size(), 3u);

    mms.answer = true;
    // A window close message takes the same path as the exit command and asks the room again.
    dlg->OnMessage(kWmClose, 0, 0);
    EXPECT_TRUE(ui.ended);
    EXPECT_TRUE(ui.timers.empty());
    // Closing also closes the segment database.
    EXPECT_FALSE(segments.IsOpen());
}

TEST(InstanceLock, SecondCopyIsRefusedUntilTheFirstEnds) {
    ProgramFolder folder;
    auto first = std::make_unique<InstanceLock>();
    ASSERT_TRUE(first->Acquire(kInstanceMutexName, folder.Path()));
    InstanceLock second;
    EXPECT_FALSE(second.Acquire(kInstanceMutexName, folder.Path()));
    // Destroying the first lock releases it, and only then can the second lock be acquired.
    first.reset();
    EXPECT_TRUE(second.Acquire(kInstanceMutexName, folder.Path()));
}

}  // namespace
}  // namespace mervane
