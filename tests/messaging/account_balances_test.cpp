#include "messaging/account_balances.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>

#include "channels/provider_channels.h"
#include "messaging/send_room.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"
#include "shell/control_ids.h"
#include "shell/proxy_secret.h"
#include "shell/tarvex_dlg.h"
#include "shell/user_store.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

// A port that was free a moment ago and has nobody listening: a connection is refused at once.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// The main window with the balances attached as the program attaches them, against the
// sandbox's SOAP services and HTTP SMS providers; Tengmedia (SMS channel 3) points at a closed
// port. The user "gus" starts without accounts.
class AccountBalancesTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddSoapServices(m_sandbox);
        sandbox::AddHttpSmsProviders(m_sandbox);
        m_sandbox.AddAccount(sandbox::kSoapEmay, {"acct", "secret", "", 10});
        m_sandbox.AddAccount(sandbox::kSoapEmay, {"empty", "secret", "", 0});
        m_sandbox.AddAccount("CBaixinhttpSMS", {"acct", "secret", "", 7});
        m_sandbox.AddAccount(sandbox::kSoapImobileSms, {"acct", "secret", "", 9});
        m_sandbox.AddAccount(sandbox::kSoapMd, {"acct", "secret", "", 9});
        ASSERT_TRUE(m_sandbox.Start());
        std::ostringstream ini;
        std::string section;
        for (const auto& [provider, server] : m_sandbox.Servers()) {
            if (provider != section) ini << "[" << (section = provider) << "]\r\n";
            const int port =
                provider == "CTengmediahttpSMS" ? ClosedPort() : m_sandbox.Port(provider, server);
            ini << server << "=http://127.0.0.1:" << port << "\r\n";
        }
        folder.Write("Parameter/providers.ini", ini.str());
        ui.Register("gus", "1", "1");
        Start();
    }
    void TearDown() override { m_sandbox.Stop(); }

    // One session of the window, as the program wires it.
    void Start() {
        dlg = std::make_unique<CTarvexDlg>(ui, folder.ExecutablePath(), folder.MovieChecksum());
        channels = std::make_unique<ProviderChannels>(dlg->GetUi(), folder.Path());
        balances = std::make_unique<AccountBalances>(*dlg, *channels);
        room = std::make_unique<SendRoom>(*dlg, *balances);
        dlg->System().SetChannels(channels.get());
        dlg->System().SetBalances(balances.get());
        dlg->AttachRoom(RoomId::Send, room.get());
        ui.messages.clear();
        ASSERT_TRUE(dlg->OnInitDialog());
    }
    void Type(int id, const std::string& text) {
        dlg->Controls().InputText(id, text);
        dlg->OnControlEvent({ControlEvent::Type::FocusLost, id});
    }
    void Mms(const std::string& account, const std::string& password) {
        Type(ctl::kMmsAccount, account);
        Type(ctl::kMmsPassword, password);
    }
    void Sms(const std::string& account, const std::string& password) {
        Type(ctl::kSmsPassword, password);
        Type(ctl::kSmsAccount, account);
    }
    std::string Var(const char* name) { return dlg->Movie().Variable(name); }
    // What the account check of the header says.
    std::string Verify(const char* command) {
        ui.messages.clear();
        dlg->OnMovieCommand(command, "");
        if (ui.messages.size() != 1) return std::to_string(ui.messages.size()) + " messages";
        return ui.messages[0];
    }
    UserRecord Stored() const {
        const auto key = LoadOrCreateUserKey(folder.File("Parameter/User.key"));
        UserStore store(folder.File("Parameter/User.bin"), *key);
        CurrentUser user;
        EXPECT_TRUE(store.CheckPassword(store.FindUser("gus"), "1", user));
        return user.record;
    }

    sandbox::SandboxServer m_sandbox;
    test::ProgramFolder folder;
    test::ScriptedUi ui;
    std::unique_ptr<CTarvexDlg> dlg;
    std::unique_ptr<ProviderChannels> channels;
    std::unique_ptr<AccountBalances> balances;
    std::unique_ptr<SendRoom> room;
};

TEST_F(AccountBalancesTest, AnMmsAccountOnChannelZeroShowsBothBalancesAndIsStored) {
    Mms("acct", "secret");
    EXPECT_EQ(balances->GatewayBalance(), 10);
    EXPECT_EQ(balances->PointCardBalance(), 10);
    EXPECT_EQ(Var("m_MMSACCOUNTSTATUS"), "正常");
    EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "20 条");
    const UserRecord stored = Stored();
    EXPECT_EQ(stored.mmsAccount, "acct");
    EXPECT_EQ(stored.mmsPassword, "secret");
    EXPECT_TRUE(stored.mmsConfirmed);
    EXPECT_EQ(Verify("IDF_MMSACCOUNTVERIFY"), "查询余额成功！");

    // A quiet query keeps the figures and leaves the header as it was.
    m_sandbox.AddAccount(sandbox::kSoapEmay, {"acct", "secret", "", 3});
    EXPECT_TRUE(balances->QueryMMSBalance(true));
    EXPECT_EQ(balances->GatewayBalance(), 3);
    EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "20 条");
}

TEST_F(AccountBalancesTest, AWrongMmsPasswordIsRefusedAndNotStored) {
    Mms("acct", "wrong");
    EXPECT_EQ(balances->GatewayBalance(), 0);
    EXPECT_EQ(balances->PointCardBalance(), 0);
    EXPECT_EQ(Var("m_MMSACCOUNTSTATUS"), "异常");
    EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "0 条");
    EXPECT_EQ(Verify("IDF_MMSACCOUNTVERIFY"), "查询余额失败！");
    EXPECT_EQ(Stored().mmsAccount, "");
    EXPECT_FALSE(Stored().mmsConfirmed);
}

// A provider that comes back later: the account check of the header confirms and stores it.
TEST_F(AccountBalancesTest, AnMmsAccountConfirmedLaterByTheHeaderCheckIsStored) {
    Mms("late", "pw");  // unknown to the provider yet
    EXPECT_EQ(Stored().mmsAccount, "");
    m_sandbox.AddAccount(sandbox::kSoapEmay, {"late", "pw", "", 5});
    EXPECT_EQ(Verify("IDF_MMSACCOUNTVERIFY"), "查询余额成功！");
    EXPECT_EQ(Stored().mmsAccount, "late");
    EXPECT_TRUE(Stored().mmsConfirmed);
}

// Asked three times while both figures are 0; an empty account still answers.
TEST_F(AccountBalancesTest, AnEmptyChannelZeroAccountIsStillConfirmed) {
    Mms("empty", "secret");
    EXPECT_EQ(Var("m_MMSACCOUNTSTATUS"), "正常");
    EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "0 条");
    EXPECT_EQ(Stored().mmsAccount, "empty");
}

// The other MMS channels have one figure, shown without the unit whatever the quiet flag.
TEST_F(AccountBalancesTest, MmsChannelsOneAndFourHaveTheGatewayFigureOnly) {
    for (const char* account : {"C02-acct", "C05-acct"}) {
        Mms(account, "secret");
        EXPECT_EQ(balances->GatewayBalance(), 9) << account;
        EXPECT_EQ(balances->PointCardBalance(), 0) << account;
        EXPECT_EQ(Var("m_MMSACCOUNTSTATUS"), "正常") << account;
        EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "9") << account;
        EXPECT_EQ(Stored().mmsAccount, account);
    }
}

TEST_F(AccountBalancesTest, AnHttpSmsAccountShowsItsCountWithoutTheUnit) {
    Sms("C09-acct", "secret");
    EXPECT_EQ(balances->SMSBalance(), 7);
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "正常");
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "7");
    EXPECT_TRUE(Stored().smsConfirmed);
    EXPECT_EQ(Verify("IDF_SMSACCOUNTVERIFY"), "查询余额成功！");

    Type(ctl::kSmsPassword, "wrong");
    EXPECT_EQ(balances->SMSBalance(), 0);
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "异常");
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "0");
    EXPECT_FALSE(Stored().smsConfirmed);
    EXPECT_EQ(Verify("IDF_SMSACCOUNTVERIFY"), "查询余额失败！");
}

TEST_F(AccountBalancesTest, AnUnreachableProviderFailsWithoutWaiting) {
    Sms("C04-acct", "secret");
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "异常");
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "0");
    EXPECT_EQ(Verify("IDF_SMSACCOUNTVERIFY"), "查询余额失败！");
}

// A provider that takes the request and never answers is not asked twice more after its
// time-out: the start-up waits for it once.
TEST_F(AccountBalancesTest, AProviderThatDoesNotAnswerIsAskedOnce) {
    folder.Write("Parameter/providers.ini",
                 folder.Read("Parameter/providers.ini") + "[HTTP]\r\nTimeout=1\r\n");
    std::atomic<int> requests = 0;
    m_sandbox.SetLogger([&](const std::string& line) {
        if (line.find(" CBaixinhttpSMS/") != std::string::npos) ++requests;
    });
    sandbox::Fault slow;
    slow.delayMs = 1500;
    m_sandbox.SetFault("CBaixinhttpSMS", slow);
    Sms("C09-acct", "secret");
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "异常");
    usleep(2000 * 1000);  // the server logs a request once its delayed answer is out
    m_sandbox.SetLogger({});
    EXPECT_EQ(requests, 1);
}

// A provider that is slow to answer: the window keeps painting through the query (the Ui's
// KeepAlive runs while it waits); the header's check pressed again meanwhile is dropped, and a
// reply poll that comes due waits for the query and runs once.
TEST_F(AccountBalancesTest, ASlowBalanceQueryKeepsTheWindowAliveAndIsNotAskedTwice) {
    struct Case {
        const char* provider;
        const char* verify;
        int requests;  // channel 0's MMS account: the gateway and the point card
    };
    const Case cases[] = {{"CBaixinhttpSMS", "IDF_SMSACCOUNTVERIFY", 1},
                          {"CEmayMMS", "IDF_MMSACCOUNTVERIFY", 2}};
    Sms("C09-acct", "secret");
    Mms("acct", "secret");
    for (const Case& c : cases) {
        std::atomic<int> requests = 0;
        m_sandbox.SetLogger([&](const std::string& line) {
            if (line.find(std::string(" ") + c.provider + "/") != std::string::npos) ++requests;
        });
        sandbox::Fault slow;
        slow.delayMs = 300;
        m_sandbox.SetFault(c.provider, slow);
        ui.keepAliveCalls = 0;
        ui.posted.clear();
        ui.duringCall = [&] {
            dlg->OnMovieCommand(c.verify, "");
            dlg->OnMessage(kMsgPollReplies, 0, 0);
        };
        EXPECT_EQ(Verify(c.verify), "查询余额成功！") << c.provider;
        ui.duringCall = nullptr;
        m_sandbox.ClearFault(c.provider);
        m_sandbox.SetLogger({});
        EXPECT_EQ(requests, c.requests) << c.provider;
        EXPECT_GE(ui.keepAliveCalls, 2 * c.requests) << c.provider;
        int polls = 0;
        for (const auto& posted : ui.posted) polls += posted.message == kMsgPollReplies;
        EXPECT_EQ(polls, 1) << c.provider;
        EXPECT_FALSE(dlg->Busy());
        ui.RunPosted([&](const auto& p) { dlg->OnMessage(p.message, p.wParam, p.lParam); });
    }
}

// The start-up's queries of the stored accounts wait with the window alive too; a command of
// the movie that arrives meanwhile is dropped.
TEST_F(AccountBalancesTest, TheStartUpsQueryOfASlowProviderKeepsTheWindowAlive) {
    Sms("C09-acct", "secret");
    sandbox::Fault slow;
    slow.delayMs = 300;
    m_sandbox.SetFault("CBaixinhttpSMS", slow);
    std::atomic<int> requests = 0;
    m_sandbox.SetLogger([&](const std::string& line) {
        if (line.find(" CBaixinhttpSMS/") != std::string::npos) ++requests;
    });
    ui.keepAliveCalls = 0;
    ui.duringCall = [&] { dlg->OnMovieCommand("IDF_SMSACCOUNTVERIFY", ""); };
    ui.Login("gus", "1");
    Start();
    ui.duringCall = nullptr;
    m_sandbox.SetLogger({});
    EXPECT_GE(ui.keepAliveCalls, 3);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "7");
}

// SMS channel 0 goes through the SDK library, absent from this program folder: its code is
// shown, and the figure is counted in messages.
TEST_F(AccountBalancesTest, ChannelZeroSmsWithoutTheLibraryShowsItsErrorAndIsAbnormal) {
    Sms("acct", "secret");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"加载 EUCPComm.DLL 动态库失败"});
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "异常");
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "0 条");
    EXPECT_FALSE(Stored().smsConfirmed);
}

TEST_F(AccountBalancesTest, AccountsWithoutAnAdapterOrAPasswordFailAtOnce) {
    struct Case {
        const char* account;
        const char* password;
    };
    // SMS channel 11 has no adapter; an account without a password is not asked.
    const Case cases[] = {{"C12-acct", "secret"}, {"C09-acct", ""}};
    for (const Case& c : cases) {
        dlg->Session()->User().record.smsAccount = c.account;
        dlg->Session()->User().record.smsPassword = c.password;
        EXPECT_EQ(Verify("IDF_SMSACCOUNTVERIFY"), "查询余额失败！") << c.account;
        EXPECT_FALSE(dlg->Movie().WasSet("m_SMSACCOUNTSTATUS")) << c.account;
    }
    Mms("C04-acct", "secret");  // MMS channel 3: no MMS adapter
    EXPECT_FALSE(dlg->Movie().WasSet("m_MMSACCOUNTSTATUS"));
    EXPECT_EQ(Verify("IDF_MMSACCOUNTVERIFY"), "查询余额失败！");
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

// The next start asks both providers for the stored accounts before the user does anything.
TEST_F(AccountBalancesTest, TheStartShowsTheBalancesOfTheStoredAccounts) {
    Mms("acct", "secret");
    Sms("C09-acct", "secret");
    ui.Login("gus", "1");
    Start();
    EXPECT_EQ(Var("m_MMSACCOUNTSTATUS"), "正常");
    EXPECT_EQ(Var("m_MMSACCOUNTBALANCE"), "20 条");
    EXPECT_EQ(Var("m_SMSACCOUNTSTATUS"), "正常");
    EXPECT_EQ(Var("m_SMSACCOUNTBALANCE"), "7");
    EXPECT_EQ(balances->GatewayBalance(), 10);
    EXPECT_EQ(balances->SMSBalance(), 7);
}

}  // namespace
}  // namespace mervane
