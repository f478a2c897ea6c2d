/*
 * Tests login, registration and password change through UserSession, which takes its answers from
 * ScriptedUi's queued scripts, keeps users in UserStore and keeps recent names in ConfigStore.
 * Each StartSession builds a new session over the same store and settings, as a new start of the
 * program would. The last tests check UserRecord's fixed byte layout, that UserStore finds nobody
 * under another key and overwrites a record left short, and that LoadOrCreateUserKey keeps one key
 * file. The file sizes show 160 bytes per stored user.
 */
#include <gtest/gtest.h>

#include "shell/config_store.h"
#include "shell/user_session.h"
#include "shell/user_store.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

constexpr std::array<std::uint8_t, 16> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// One installation: its settings, its user file, and a fresh session per start.
class LoginTest : public ::testing::Test {
protected:
    // The Parameter folder is created in the constructor body, after the members that hold its
    // path are built.
    LoginTest()
        : config(folder.Path() / "Parameter"), store(folder.Path() / "Parameter/User.bin", kKey) {
        std::filesystem::create_directories(folder.Path() / "Parameter");
    }

    // A new start of the program: a new session logs in with the scripted answers.
    bool StartSession() {
        // Assigning a new session destroys the previous one.
        session = std::make_unique<UserSession>(ui, config, store);
        return session->Login();
    }

    void AddUser(const std::string& name, const std::string& password) {
        CurrentUser user;
        user.record.name = name;
        user.record.password = password;
        // Index -1 adds the user at the next place; two such writes give indexes 0 and 1.
        ASSERT_TRUE(store.WriteUser(user, -1));
    }

    ProgramFolder folder;
    ScriptedUi ui;
    ConfigStore config;
    UserStore store;
    std::unique_ptr<UserSession> session;
};

TEST_F(LoginTest, FirstUserRegistersAndIsLoggedInAtOnce) {
    ui.Register("王小明", "pw", "pw");
    ASSERT_TRUE(StartSession());
    EXPECT_TRUE(ui.messages.empty());
    // One user makes a file of one 160-byte record.
    EXPECT_EQ(std::filesystem::file_size(folder.File("Parameter/User.bin")), 160u);
    EXPECT_EQ(session->User().index, 0);
    EXPECT_EQ(session->User().record.name, "王小明");
    EXPECT_EQ(config.ReadRecentUsers()[0], "王小明");
    // Enciphered: the name is not in the file in the clear.
    EXPECT_EQ(folder.Read("Parameter/User.bin").find("王小明"), std::string::npos);
}

TEST_F(LoginTest, UnknownUserWrongPasswordAndCaseAreRefused) {
    AddUser("Alice", "right");
    ui.Login("nobody", "x");
    ui.Login("alice", "right");  // letter case matters
    // Three wrong passwords are each refused without blocking the name, so the right one on the
    // fourth try still logs in.
    for (int i = 0; i < 3; ++i) ui.Login("Alice", "wrong");
    ui.Login("Alice", "right");
    ASSERT_TRUE(StartSession());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"该用户不存在！", "该用户不存在！", "密码不正确！",
                                                     "密码不正确！", "密码不正确！"}));
    // After each wrong password the name stays and the password is emptied.
    ASSERT_EQ(ui.loginShown.size(), 6u);
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(ui.loginShown[i].name, "Alice");
        EXPECT_EQ(ui.loginShown[i].password, "");
    }
    EXPECT_EQ(session->User().index, 0);
}

TEST_F(LoginTest, RegistrationRefusesExistingNamesAndMismatchedPasswords) {
    AddUser("bob", "1");
    // Choosing Register opens the new-user dialog, whose answers are taken from newUserScript in
    // order.
    ui.loginScript.push_back([](LoginForm&) { return LoginChoice::Register; });
    ui.newUserScript.push_back([](NewUserForm& f) {
        f = {"bob", "2", "2"};
        return true;
    });
    ui.newUserScript.push_back([](NewUserForm& f) {
        f = {"carl", "abc", "abd"};
        return true;
    });
    // The third answer sets only the passwords, so the name comes from the form as it was shown
    // again.
    ui.newUserScript.push_back([](NewUserForm& f) {
        f.password = f.confirm = "abc";
        return true;
    });
    ASSERT_TRUE(StartSession());
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"该用户已存在！", "两次密码输入不一致！"}));
    ASSERT_EQ(ui.newUserShown.size(), 3u);
    // The dialog comes back with the last entries, the passwords emptied after a mismatch.
    EXPECT_EQ(ui.newUserShown[2].name, "carl");
    EXPECT_EQ(ui.newUserShown[2].password, "");
    EXPECT_EQ(ui.newUserShown[2].confirm, "");
    // The new user is the second record, after the one added directly.
    EXPECT_EQ(session->User().index, 1);
    EXPECT_EQ(store.FindUser("carl"), 1);
}

TEST_F(LoginTest, CancelledRegistrationReturnsToLoginAndExitAbandons) {
    ui.loginScript.push_back([](LoginForm&) { return LoginChoice::Register; });
    ui.newUserScript.push_back([](NewUserForm& f) {
        f.name = "";  // confirmed with an empty name counts as cancelled
        return true;
    });
    // After the cancelled registration the login form is shown a second time, the login fails, and
    // no user file is made.
    EXPECT_FALSE(StartSession());
    EXPECT_EQ(ui.loginShown.size(), 2u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/User.bin")));
}

TEST_F(LoginTest, PasswordChangeKeepsThePlaceAndHoldsAtTheNextStart) {
    AddUser("first", "a");
    AddUser("dora", "old");
    ui.Login("dora", "old");
    ASSERT_TRUE(StartSession());

    // Each change queues one form and calls ChangePassword, which reads that form.
    const auto change = [&](ChangePwdForm form) {
        ui.changePwdScript.push_back([form](ChangePwdForm& f) {
            f = form;
            return true;
        });
        session->ChangePassword();
    };
    // A wrong old password, then new passwords that differ, then a valid change.
    change({"wrong", "new", "new"});
    change({"old", "new", "nwe"});
    change({"old", "new", "new"});
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"原密码输入错误！", "新密码输入不一致！", "密码修改成功！"}));
    // Still two records of 160 bytes: the change rewrote the user's record in place.
    EXPECT_EQ(std::filesystem::file_size(folder.File("Parameter/User.bin")), 320u);

    ui.messages.clear();
    // At the next start the old password is refused and the new one accepted, at the same index 1.
    ui.Login("dora", "old");
    ui.Login("dora", "new");
    ASSERT_TRUE(StartSession());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"密码不正确！"});
    EXPECT_EQ(session->User().index, 1);
}

TEST_F(LoginTest, RecentNamesPutTheLoggedInUserFirst) {
    for (const char* name : {"u1", "u2", "u3", "u4", "u5"}) AddUser(name, "p");
    const RecentUsers before = {"u1", "u2", "u3", "u4", "u5"};
    config.WriteRecentUsers("u1", before);

    ui.Login("u1", "p");
    ASSERT_TRUE(StartSession());
    // Logging in the user already first leaves the list unchanged.
    EXPECT_EQ(config.ReadRecentUsers(), before);

    ui.Login("u5", "p");
    ASSERT_TRUE(StartSession());
    // The form showed the stored order; after the login u5 moves to the front and the rest shift
    // back by one.
    EXPECT_EQ(ui.loginShown.back().names, (std::vector<std::string>{"u1", "u2", "u3", "u4", "u5"}));
    EXPECT_EQ(config.ReadRecentUsers(), (RecentUsers{"u5", "u1", "u2", "u3", "u4"}));
}

TEST(UserRecord, LayoutMatchesTheStoredFile) {
    UserRecord r;
    r.name = "name";
    r.password = "pw";
    r.smsAccount = std::string(40, 's');  // cut to 31 bytes, no terminator
    r.smsConfirmed = true;
    r.mmsAccount = "mms";
    r.mmsPassword = "mp";
    const auto bytes = r.ToBytes();
    // Traced layout: the SMS account starts at byte 48, so its 31st byte is at 78; byte 79 holds
    // the confirmed flag; the MMS account starts at 96 with byte 127 still zero after 'mms'; the
    // MMS password starts at 128.
    EXPECT_EQ(bytes[48 + 30], 's');
    EXPECT_EQ(bytes[79], 1);
    EXPECT_EQ(bytes[96], 'm');
    EXPECT_EQ(bytes[127], 0);
    EXPECT_EQ(bytes[128], 'm');
    // Reading back gives the 31-byte cut account.
    const UserRecord back = UserRecord::FromBytes(bytes);
    EXPECT_EQ(back.smsAccount, std::string(31, 's'));
    EXPECT_TRUE(back.smsConfirmed);
    EXPECT_EQ(back.mmsPassword, "mp");
}

TEST(UserStore, OtherKeyFindsNobodyAndShortTailIsReplaced) {
    ProgramFolder folder;
    const auto file = folder.Path() / "User.bin";
    UserStore store(file, kKey);
    CurrentUser user;
    user.record.name = "eve";
    ASSERT_TRUE(store.WriteUser(user, -1));

    auto otherKey = kKey;
    // Changing the first key byte is enough for the stored name to match no longer.
    otherKey[0] ^= 0xFF;
    EXPECT_EQ(UserStore(file, otherKey).FindUser("eve"), -1);

    // A record cut short by a crash: the next user takes its place.
    folder.Write("User.bin", folder.Read("User.bin") + std::string(50, 'x'));
    user.record.name = "fay";
    ASSERT_TRUE(store.WriteUser(user, -1));
    EXPECT_EQ(user.index, 1);
    EXPECT_EQ(std::filesystem::file_size(file), 320u);
    EXPECT_EQ(store.FindUser("fay"), 1);
}

TEST(UserKey, MadeOnceAndReadBack) {
    ProgramFolder folder;
    const auto first = LoadOrCreateUserKey(folder.Path() / "User.key");
    ASSERT_TRUE(first);
    // A second call reads back the same key rather than making a new one.
    EXPECT_EQ(LoadOrCreateUserKey(folder.Path() / "User.key"), first);
    // A file too short to hold a key makes the call fail.
    folder.Write("User.key", "short");
    EXPECT_FALSE(LoadOrCreateUserKey(folder.Path() / "User.key"));
}

}  // namespace
}  // namespace mervane
