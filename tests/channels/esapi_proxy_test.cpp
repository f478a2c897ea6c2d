/*
 * Tests the wrapper around the EUCPComm.DLL library that handles the EUCP provider's SMS sending,
 * balance, price, replies and forwarding. Without the library, or with a file that will not load,
 * the proxy reports it once through the UI and each operation answers -1. The error-code table,
 * ShowError and the reply filter are checked without any library. When MERVANE_EUCP_LIBRARY names
 * a built library, the fixture copies it into a program folder, starts the sandbox's EUCP
 * provider, points the library at its port through the MERVANE_EUCP_SERVER environment variable
 * and sets the account key before every test.
 */
#include "channels/esapi_proxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "channels/received_buffer.h"
#include "common/http_wait_scope.h"
#include "common/ui.h"
#include "sandbox/eucp_provider.h"
#include "sandbox/sandbox_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

// Every operation, so that "all of them" is checked and not a sample.
std::vector<std::pair<const char*, std::function<int(ESAPI_Proxy&)>>> AllOperations() {
    // The GetBalance and GetPrice lambdas capture this string by copy and are mutable, so each
    // keeps its own output string instead of referring to a local that is gone once the function
    // returns.
    std::string out;
    return {
        {"SetProxy", [](ESAPI_Proxy& p) { return p.SetProxy("h", "8080", "u", "p"); }},
        {"CancelTransfer", [](ESAPI_Proxy& p) { return p.CancelTransfer("SN"); }},
        {"RegistryTransfer", [](ESAPI_Proxy& p) { return p.RegistryTransfer("SN", "139"); }},
        {"SetKey", [](ESAPI_Proxy& p) { return p.SetKey("K"); }},
        {"GetBalance", [out](ESAPI_Proxy& p) mutable { return p.GetBalance("SN", out); }},
        {"GetPrice", [out](ESAPI_Proxy& p) mutable { return p.GetPrice("SN", out); }},
        {"SendSMS", [](ESAPI_Proxy& p) { return p.SendSMS("SN", "139", "t", "3"); }},
        {"SendSMSEx", [](ESAPI_Proxy& p) { return p.SendSMSEx("SN", "139", "t", "01", "3"); }},
        {"SendScheSMS",
         [](ESAPI_Proxy& p) { return p.SendScheSMS("SN", "139", "t", "20300101120000", "3"); }},
        {"SendScheSMSEx",
         [](ESAPI_Proxy& p) {
             return p.SendScheSMSEx("SN", "139", "t", "20300101120000", "01", "3");
         }},
        {"ReceiveSMS", [](ESAPI_Proxy& p) { return p.ReceiveSMS("SN"); }},
    };
}

// With an empty program folder nothing loads: Loaded is false, the constructor's single UI message
// names the missing library, each operation answers -1, and no reply reaches the buffer.
TEST(EsapiProxyWithoutLibrary, SaysSoOnceAndAnswersMinusOneEverywhere) {
    test::ProgramFolder folder;
    test::ScriptedUi ui;
    ReceivedBuffer buffer;
    ESAPI_Proxy proxy(ui, buffer, folder.Path());
    EXPECT_FALSE(proxy.Loaded());
    ASSERT_EQ(ui.messages, std::vector<std::string>{"未找到动态库:EUCPComm.DLL!"});
    for (auto& [name, operation] : AllOperations()) EXPECT_EQ(operation(proxy), -1) << name;
    EXPECT_EQ(buffer.Count(), 0);
    proxy.ShowError(-1);
    EXPECT_EQ(ui.messages.back(), "加载 EUCPComm.DLL 动态库失败");
}

// A file that has the library's name but is not a shared object gets the LoadLibrary failure
// message instead of the not-found one, and calls still answer -1.
TEST(EsapiProxyWithoutLibrary, ALibraryThatWillNotLoadHasItsOwnMessage) {
    test::ProgramFolder folder;
    std::ofstream(folder.Path() / ESAPI_Proxy::kLibraryName) << "not a shared object";
    test::ScriptedUi ui;
    ReceivedBuffer buffer;
    ESAPI_Proxy proxy(ui, buffer, folder.Path());
    EXPECT_FALSE(proxy.Loaded());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"LoadLibrary() EUCPComm.DLL 失败!"});
    EXPECT_EQ(proxy.SendSMS("SN", "139", "t", "3"), -1);
}

// Codes 20 and 21 share a text, as do 112 and 113. Codes outside the table, such as 5, 28 and -7,
// fall through to the generic text followed by the number itself.
TEST(EsapiProxyErrors, CodeTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "失败 Return=0"},
        {2, "服务器返回:重复登录，如在同一TCP/IP连接中连续两次以上请求登录"},
        {18, "服务器返回:发送定时信息失败 序列号非法或者余额不足"},
        {20, "服务器返回:审核失败"},
        {21, "服务器返回:审核失败"},
        {27, "服务器返回:查询单条短信费用错误码"},
        {100, "序列号码为空或无效"},
        {103, "注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册"},
        {110, "短信内容为空或超长（70个汉字）"},
        {112, "定时时间为空或格式不正确"},
        {113, "定时时间为空或格式不正确"},
        {126, "获取响应值失败"},
        {201, "计费失败，请充值"},
        {999, "函数调用频率过快"},
        {-1, "加载 EUCPComm.DLL 动态库失败"},
        {5, "其它错误值:5"},
        {28, "其它错误值:28"},
        {-7, "其它错误值:-7"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ESAPI_Proxy::ErrorText(code), text) << code;
}

TEST(EsapiProxyErrors, ShowErrorGoesThroughTheUi) {
    test::ProgramFolder folder;
    test::ScriptedUi ui;
    ReceivedBuffer buffer;
    ESAPI_Proxy proxy(ui, buffer, folder.Path());
    // The constructor has already posted its missing-library message, so it is cleared here to
    // leave only what ShowError adds.
    ui.messages.clear();
    proxy.ShowError(101);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"网络故障"});
}

// A null flag pointer and a pointer to 0 both leave the buffer empty. Of 1001 flagged replies, a
// default-constructed buffer keeps 999; a buffer built with a larger size holds more.
TEST(EsapiProxyReplies, OnlyFlaggedRepliesAreStoredAndNoMoreThan999) {
    ReceivedBuffer buffer;
    int yes = 1, no = 0;
    ESAPI_Proxy::StoreReply(buffer, "139", "a", "20260101000000", nullptr);
    ESAPI_Proxy::StoreReply(buffer, "139", "a", "20260101000000", &no);
    EXPECT_EQ(buffer.Count(), 0);
    for (int i = 0; i < 1001; ++i) ESAPI_Proxy::StoreReply(buffer, "139", "a", "t", &yes);
    EXPECT_EQ(buffer.Count(), 999);
}

#ifdef MERVANE_EUCP_LIBRARY

// The built library in a program folder, talking to the in-process sandbox.
class EsapiProxyLibrary : public ::testing::Test {
protected:
    // The serial and key are the sandbox account's name and password; SetUp gives it a balance of
    // 10, which the library reports as "1.00" at a price of "0.10".
    static constexpr const char* kSerial = "0SDK-EMY-0130-ABCDE";
    static constexpr const char* kKey = "123456";

    void SetUp() override {
        // The library must be in the folder before the proxy is built, because the constructor
        // loads it and the fixture asserts Loaded.
        fs::copy_file(MERVANE_EUCP_LIBRARY, m_folder.Path() / ESAPI_Proxy::kLibraryName);
        sandbox::AddEucp(m_sandbox);
        m_sandbox.AddAccount(sandbox::kEucpProvider, {kSerial, kKey, "", 10});
        ASSERT_TRUE(m_sandbox.Start());
        PointAt(m_sandbox.Port(sandbox::kEucpProvider, sandbox::kEucpServer));
        m_proxy = std::make_unique<ESAPI_Proxy>(m_ui, m_buffer, m_folder.Path());
        ASSERT_TRUE(m_proxy->Loaded());
        // The library keeps its key between loads in one process.
        ASSERT_EQ(m_proxy->SetKey(kKey), 1);
    }
    // The proxy is released before the sandbox stops, and the environment variable is unset so it
    // does not carry over into later tests in the same process.
    void TearDown() override {
        m_proxy.reset();
        m_sandbox.Stop();
        unsetenv("MERVANE_EUCP_SERVER");
    }
    static void PointAt(int port) {
        setenv("MERVANE_EUCP_SERVER", ("http://127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }

    test::ProgramFolder m_folder;
    test::ScriptedUi m_ui;
    ReceivedBuffer m_buffer;
    sandbox::SandboxServer m_sandbox;
    std::unique_ptr<ESAPI_Proxy> m_proxy;
};

TEST_F(EsapiProxyLibrary, LoadsFromTheProgramFolderSilently) { EXPECT_TRUE(m_ui.messages.empty()); }

// SetKey accepts a wrong key with 1, but the balance query then fails with 10 and leaves the
// amount empty. An unknown or empty serial gets 100.
TEST_F(EsapiProxyLibrary, KeyDecidesAccess) {
    std::string amount;
    ASSERT_EQ(m_proxy->SetKey("wrong"), 1);
    EXPECT_EQ(m_proxy->GetBalance(kSerial, amount), 10);
    EXPECT_EQ(amount, "");
    ASSERT_EQ(m_proxy->SetKey(kKey), 1);
    EXPECT_EQ(m_proxy->GetBalance(kSerial, amount), 1);
    EXPECT_EQ(amount, "1.00");
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 1);
    EXPECT_EQ(amount, "0.10");
    EXPECT_EQ(m_proxy->GetBalance("unknown", amount), 100);
    EXPECT_EQ(m_proxy->GetBalance("", amount), 100);
}

// The library blocks on the network inside its calls: with a window waiting for its turn, the
// call goes aside and the window's hook keeps running; the replies of the library's callback
// still land in the buffer.
TEST_F(EsapiProxyLibrary, AWindowKeepsItsTurnWhileTheLibraryWaits) {
    // The 400 ms delay keeps the library's call waiting long enough for the window's hook to run
    // at least four times.
    m_sandbox.SetFault(sandbox::kEucpProvider, {.delayMs = 400});
    m_sandbox.AddReply(sandbox::kEucpProvider,
                       {kSerial, "13900001000", "106", "回复", "20260102030405"});
    int turns = 0;
    std::string amount;
    {
        // The hook stays registered only until the closing brace, so both library calls run while
        // it is active and the checks after the block run without it.
        const HttpWaitScope window([&] { ++turns; });
        EXPECT_EQ(m_proxy->GetBalance(kSerial, amount), 1);
        EXPECT_GE(turns, 4);
        EXPECT_EQ(m_proxy->ReceiveSMS(kSerial), 1);
    }
    EXPECT_EQ(amount, "1.00");
    ASSERT_EQ(m_buffer.Count(), 1);
    EXPECT_EQ(m_buffer.At(0).content, "回复");
}

// Each of the four submissions puts its texts in the export's own argument order.
TEST_F(EsapiProxyLibrary, SubmissionsReachTheJournalWithTheirGbkText) {
    // The text, time and extension are what the sandbox journal should record; an empty string
    // marks a field the call does not send.
    struct Case {
        const char* name;
        std::function<int(ESAPI_Proxy&)> send;
        const char* text;
        const char* time;
        const char* extension;
    };
    const Case cases[] = {
        {"SendSMS",
         [](ESAPI_Proxy& p) {
             return p.SendSMS(kSerial, "13900000001,13900000002", "你好 & =", "3");
         },
         "你好 & =", "", ""},
        {"SendSMSEx",
         [](ESAPI_Proxy& p) {
             return p.SendSMSEx(kSerial, "13900000001,13900000002", "扩展", "77", "3");
         },
         "扩展", "", "77"},
        {"SendScheSMS",
         [](ESAPI_Proxy& p) {
             return p.SendScheSMS(kSerial, "13900000001,13900000002", "定时", "20300102030405",
                                  "3");
         },
         "定时", "20300102030405", ""},
        {"SendScheSMSEx",
         [](ESAPI_Proxy& p) {
             return p.SendScheSMSEx(kSerial, "13900000001,13900000002", "定时扩展",
                                    "20300102030405", "88", "3");
         },
         "定时扩展", "20300102030405", "88"},
    };
    // Each case is checked against the last journal entry, so the order of the cases has no
    // bearing on the result.
    for (const Case& c : cases) {
        ASSERT_EQ(c.send(*m_proxy), 1) << c.name;
        auto journal = m_sandbox.Journal();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().numbers, (std::vector<std::string>{"13900000001", "13900000002"}))
            << c.name;
        EXPECT_EQ(journal.back().text, c.text) << c.name;
        EXPECT_EQ(journal.back().sendTime, c.time) << c.name;
        EXPECT_EQ(journal.back().extension, c.extension) << c.name;
    }
    EXPECT_EQ(m_sandbox.Journal().size(), 4u);
    std::string amount;
    // Four submissions of two numbers each spend 8 of the 10 units, so 2 remain, reported as
    // "0.20".
    EXPECT_EQ(m_proxy->GetBalance(kSerial, amount), 1);
    EXPECT_EQ(amount, "0.20");
}

TEST_F(EsapiProxyLibrary, RefusedSubmissionsCarryTheServersCode) {
    struct Case {
        const char* name;
        std::function<int(ESAPI_Proxy&)> send;
        int code;
    };
    // A 141-byte text is refused with 110, the same code as an empty text.
    const std::string longText(141, 'x');
    const Case cases[] = {
        {"no numbers", [](ESAPI_Proxy& p) { return p.SendSMS(kSerial, "", "t", "3"); }, 107},
        {"empty text", [](ESAPI_Proxy& p) { return p.SendSMS(kSerial, "139", "", "3"); }, 110},
        {"71 characters", [&](ESAPI_Proxy& p) { return p.SendSMS(kSerial, "139", longText, "3"); },
         110},
        {"long extension",
         [](ESAPI_Proxy& p) { return p.SendSMSEx(kSerial, "139", "t", "123456789", "3"); }, 111},
        {"bad time",
         [](ESAPI_Proxy& p) { return p.SendScheSMS(kSerial, "139", "t", "2030-01-01", "3"); }, 112},
    };
    for (const Case& c : cases) EXPECT_EQ(c.send(*m_proxy), c.code) << c.name;
    // Eleven numbers against a balance of ten.
    std::string eleven;
    // This builds 13900000010 through 13900000020, which is eleven numbers, one more than the
    // balance. The immediate send is refused with 17 and the scheduled send with 18.
    for (int i = 0; i < 11; ++i) eleven += (i ? "," : "") + ("139000000" + std::to_string(10 + i));
    EXPECT_EQ(m_proxy->SendSMS(kSerial, eleven, "t", "3"), 17);
    EXPECT_EQ(m_proxy->SendScheSMS(kSerial, eleven, "t", "20300101000000", "3"), 18);
    // No refused submission is journaled, including the balance refusals.
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

// 1200 replies wait at the provider. The default buffer keeps the first 999 in arrival order, yet
// the sandbox has none pending afterwards, so the replies beyond 999 are taken from the provider
// but not stored.
TEST_F(EsapiProxyLibrary, RepliesComeThroughTheCallbackUpTo999) {
    for (int i = 0; i < 1200; ++i) {
        m_sandbox.AddReply(sandbox::kEucpProvider,
                           {kSerial, "1390000" + std::to_string(1000 + i), "106",
                            "回复" + std::to_string(i), "20260102030405"});
    }
    EXPECT_EQ(m_proxy->ReceiveSMS(kSerial), 1);
    ASSERT_EQ(m_buffer.Count(), 999);
    const ReceivedMessage& first = m_buffer.At(0);
    EXPECT_EQ(first.mobile, "13900001000");
    EXPECT_EQ(first.content, "回复0");
    EXPECT_EQ(first.time, "20260102030405");
    EXPECT_EQ(first.destId, "");
    EXPECT_EQ(m_buffer.At(998).content, "回复998");
    EXPECT_EQ(m_sandbox.PendingReplies(sandbox::kEucpProvider), 0u);
}

TEST_F(EsapiProxyLibrary, ARollOfRepliesGoesWholeIntoABufferLargeEnough) {
    for (int i = 0; i < 1200; ++i)
        m_sandbox.AddReply(sandbox::kEucpProvider,
                           {kSerial, "1390000" + std::to_string(1000 + i), "106",
                            "回复" + std::to_string(i), "20260102030405"});
    // A buffer passed to ReceiveSMS with room for 5000 receives all 1200 replies in order.
    ReceivedBuffer poll(5000);
    EXPECT_EQ(m_proxy->ReceiveSMS(kSerial, poll), 1);
    ASSERT_EQ(poll.Count(), 1200);
    EXPECT_EQ(poll.At(1199).content, "回复1199");
    EXPECT_EQ(m_buffer.Count(), 0);  // the proxy's own buffer is left alone
}

TEST_F(EsapiProxyLibrary, TransferIsRegisteredAndCancelled) {
    // Cancelling before any forwarding is registered answers 16. An empty number or one containing
    // a letter is refused with 14.
    EXPECT_EQ(m_proxy->CancelTransfer(kSerial), 16);
    EXPECT_EQ(m_proxy->RegistryTransfer(kSerial, "13800138000"), 1);
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, kSerial), "13800138000");
    EXPECT_EQ(m_proxy->CancelTransfer(kSerial), 1);
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, kSerial), "");
    EXPECT_EQ(m_proxy->RegistryTransfer(kSerial, ""), 14);
    EXPECT_EQ(m_proxy->RegistryTransfer(kSerial, "1380013800a"), 14);
    // The settings page forwards to several numbers at once.
    EXPECT_EQ(m_proxy->RegistryTransfer(kSerial, "13800138000,13900139000"), 1);
    EXPECT_EQ(sandbox::EucpTransfer(m_sandbox, kSerial), "13800138000,13900139000");
}

TEST_F(EsapiProxyLibrary, NetworkTroubleGivesCodesNotHangs) {
    std::string amount;
    m_sandbox.SetFault(sandbox::kEucpProvider, {.status = 500});
    // An HTTP 500 maps to 101, a malformed reply to 126, and the provider's own refusal code "999"
    // is passed through unchanged.
    EXPECT_EQ(m_proxy->GetBalance(kSerial, amount), 101);
    m_sandbox.SetFault(sandbox::kEucpProvider, {.malformed = true});
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 126);
    m_sandbox.SetFault(sandbox::kEucpProvider, {.refusal = "999"});
    EXPECT_EQ(m_proxy->SendSMS(kSerial, "139", "t", "3"), 999);
    m_sandbox.ClearFaults();
    // The port is read before Stop; pointing at it again leaves a refused connection, which also
    // gives 101.
    int port = m_sandbox.Port(sandbox::kEucpProvider, sandbox::kEucpServer);
    m_sandbox.Stop();
    PointAt(port);
    EXPECT_EQ(m_proxy->SendSMS(kSerial, "139", "t", "3"), 101);
}

TEST_F(EsapiProxyLibrary, ASlowServerIsGivenUpOnAfterTheConfiguredTimeout) {
    fs::create_directory(m_folder.Path() / "Parameter");
    // The timeout file is written after the proxy was loaded, and the call still gives up with 101
    // against the 4000 ms delay, leaving the amount empty.
    std::ofstream(m_folder.Path() / "Parameter" / "providers.ini") << "[HTTP]\r\nTimeout=1\r\n";
    m_sandbox.SetFault(sandbox::kEucpProvider, {.delayMs = 4000});
    std::string amount;
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 101);
    EXPECT_EQ(amount, "");
}

TEST_F(EsapiProxyLibrary, ServerComesFromProvidersIniBesideTheLibrary) {
    // With the environment variable gone, the server address has to come from the [ESAPI_Proxy]
    // section of providers.ini.
    unsetenv("MERVANE_EUCP_SERVER");
    fs::create_directory(m_folder.Path() / "Parameter");
    int port = m_sandbox.Port(sandbox::kEucpProvider, sandbox::kEucpServer);
    std::ofstream(m_folder.Path() / "Parameter" / "providers.ini")
        << "[ESAPI_Proxy]\r\nServer=http://127.0.0.1:" << port << "\r\n";
    std::string amount;
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 1);
    EXPECT_EQ(amount, "0.10");
    // Rewriting the file to an ftp address makes the next call on the same proxy fail with 101, so
    // the setting is read again after the first call.
    std::ofstream(m_folder.Path() / "Parameter" / "providers.ini")
        << "[ESAPI_Proxy]\r\nServer=ftp://nowhere\r\n";
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 101);
}

TEST_F(EsapiProxyLibrary, ProxySettingIsUsedForTheExchange) {
    // A proxy that does not exist: the exchange fails, and works again once it is cleared.
    ASSERT_EQ(m_proxy->SetProxy("127.0.0.1", "1", "", ""), 1);
    std::string amount;
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 101);
    // Empty proxy settings clear the unreachable proxy on port 1, and the same price query
    // succeeds again.
    ASSERT_EQ(m_proxy->SetProxy("", "", "", ""), 1);
    EXPECT_EQ(m_proxy->GetPrice(kSerial, amount), 1);
}

#endif

}  // namespace
}  // namespace mervane
