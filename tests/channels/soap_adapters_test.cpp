/*
 * Tests the SMS and MMS provider adapters end to end against the sandbox SOAP services. The
 * fixture starts these services on free ports and points the adapters at them through a
 * providers.ini in a temporary program folder. Each test builds an adapter from Settings(), fills
 * its account fields with Fill, and calls PrepareFolders before any MMS submission. It then checks
 * the adapter's return code against what the sandbox recorded: the journal of accepted
 * submissions, stored packages, balances and the request count kept by its logger. Faults set on
 * the sandbox stand for refusals, HTTP errors and cut-off or late answers, while the files left in
 * LogMMSFile, ZipMMSFile and SmilMMSFile show what a submission wrote and cleaned up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "channels/emay_mms.h"
#include "channels/imobile_mms.h"
#include "channels/imobile_sms.h"
#include "channels/md_mms.h"
#include "channels/provider_settings.h"
#include "channels/received_buffer.h"
#include "common/digest.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;
namespace sb = sandbox;

constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";

// Creates missing parent folders first, so snapshot files can go into a folder that does not exist
// yet; binary mode writes the CRLF line ends of the INI to disk unchanged.
void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts direct entries only, files and folders alike. directory_iterator throws on a missing
// folder, which is why the tests recreate LogMMSFile after removing it.
std::size_t FilesIn(const fs::path& folder) {
    std::size_t count = 0;
    for (auto it = fs::directory_iterator(folder); it != fs::directory_iterator(); ++it) ++count;
    return count;
}

// The four services on free ports, a program folder whose providers.ini points at them, and a
// send snapshot of two frames.
class SoapAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter together with the process id gives every test its own folder, so tests in
        // one process or in parallel processes do not share files.
        static int counter = 0;
        m_folder = fs::temp_directory_path() /
                   ("mervane_soap_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        // Clears anything left over from an earlier run with the same name before the folders are
        // created.
        fs::remove_all(m_folder);
        for (const char* folder : {"ZipMMSFile", "SmilMMSFile", "LogMMSFile", "Parameter"})
            fs::create_directories(m_folder / folder);
        sb::AddSoapServices(m_sandbox);
        for (const auto& provider :
             {sb::kSoapEmay, sb::kSoapImobileMms, sb::kSoapImobileSms, sb::kSoapMd}) {
            // Every provider gets the same account with a balance of 10; tests read that 10 back
            // from balance calls and check that a submission lowers it by one per number.
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        }
        // The logger runs once for each request the sandbox receives; tests reset m_requests and
        // read it to count calls, such as the three attempts of a retried submission.
        m_sandbox.SetLogger([this](const std::string&) { ++m_requests; });
        ASSERT_TRUE(m_sandbox.Start());
        // Written only after Start, so the ports the sandbox chose are known.
        WriteSettings("");
        // The snapshot folder holds frame 1's picture and text and frame 2's text, named by the
        // INI written below.
        std::string snapshot = (m_folder / "SendMMSFile" / "SendMMSFile-1").string() + "/";
        WriteFile(snapshot + "a.jpg", std::string(3000, 'J'));
        WriteFile(snapshot + "a.txt", "第一帧 <&>");
        WriteFile(snapshot + "b.txt", "第二帧");
        m_document = snapshot + "SendMMSFile-1.ini";
        // The subject and the first text contain &, < and >, so the journal checks show these
        // characters arrive unchanged; the INI uses CRLF line ends.
        WriteFile(m_document,
                  "[标题]\r\nSubject=晨报 & <周刊>\r\n[帧数目]\r\nFrameCount=2\r\n[帧文件]\r\n"
                  "ImageFileFullName1=a.jpg\r\nTxtFileFullName1=a.txt\r\nPlayTime1=5000\r\n"
                  "TxtFileFullName2=b.txt\r\n");
    }

    void TearDown() override {
        // The sandbox is stopped before the folder is removed; the error_code overload keeps a
        // failed removal from throwing in TearDown.
        m_sandbox.Stop();
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    // namespaceA empty keeps the default; a port of 1 stands for the network down.
    void WriteSettings(const std::string& namespaceA, bool down = false) {
        // Opening truncates the previous file, so each call replaces every setting; the tests
        // build new adapters after calling it.
        std::ofstream ini(m_folder / "Parameter" / "providers.ini", std::ios::binary);
        for (const auto& provider :
             {sb::kSoapEmay, sb::kSoapImobileMms, sb::kSoapImobileSms, sb::kSoapMd}) {
            int port = down ? 1 : m_sandbox.Port(provider, sb::kSoapServer);
            ini << "[" << provider << "]\r\nServer=http://127.0.0.1:" << port << "\r\n";
        }
        if (!namespaceA.empty()) ini << "[SOAP]\r\nNamespaceA=" << namespaceA << "\r\n";
    }

    ProviderSettings Settings() const { return ProviderSettings::InProgramFolder(m_folder); }

    template <typename Adapter>
    void Fill(Adapter& adapter, const std::string& password = kPassword) {
        adapter.m_strAccount = kAccount;
        adapter.m_strPassword = password;
        adapter.m_strMobiles = "13900000001,13900000002";
    }

    // True when both package folders are empty, meaning the adapter deleted the ZIP and SMIL it
    // built.
    bool PackageFilesGone() const {
        return FilesIn(m_folder / "ZipMMSFile") == 0 && FilesIn(m_folder / "SmilMMSFile") == 0;
    }

    fs::path m_folder;
    std::string m_document;
    sb::SandboxServer m_sandbox;
    std::atomic<int> m_requests{0};
};

TEST_F(SoapAdaptersTest, EmayBalanceByAccount) {
    CEmayMMS emay(Settings());
    Fill(emay);
    std::int64_t count = 99;
    // Starting from 99 shows the count is overwritten with the balance of 10 set in SetUp.
    EXPECT_TRUE(emay.GetMMSBalance(1, count));
    EXPECT_EQ(count, 10);
    // The service answers -1 for a bad password: FALSE with -1 left in the count.
    emay.m_strPassword = "wrong";
    EXPECT_FALSE(emay.GetMMSBalance(1, count));
    EXPECT_EQ(count, -1);
}

TEST_F(SoapAdaptersTest, EmaySubmissionCarriesTheZipAndLeavesALog) {
    CEmayMMS emay(Settings());
    Fill(emay);
    // Matches the two numbers Fill put in m_strMobiles.
    emay.m_nMobileCount = 2;
    emay.PrepareFolders(m_folder);
    // Zero is the success code; the empty send time is recorded in the journal as an empty
    // sendTime.
    ASSERT_EQ(emay.SubmitMMS(1, m_document, ""), 0);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "晨报 & <周刊>");
    EXPECT_EQ(journal[0].numbers.size(), 2u);
    EXPECT_EQ(journal[0].sendTime, "");
    // Returns the package the sandbox stored under the journal's message id, so the ZIP can be
    // inspected after the adapter has deleted its own copy.
    std::string zip = sb::SoapPackage(m_sandbox, sb::kSoapEmay, journal[0].messageId);
    EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
    EXPECT_NE(zip.find("1.jpg"), std::string::npos) << "frame-numbered picture in the ZIP";
    EXPECT_TRUE(PackageFilesGone());
    // One log file per submission; its text must carry the message id the platform returned.
    ASSERT_EQ(FilesIn(m_folder / "LogMMSFile"), 1u);
    std::ifstream log(fs::directory_iterator(m_folder / "LogMMSFile")->path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(journal[0].messageId), std::string::npos);
    // 10 minus one for each of the two numbers leaves 8.
    EXPECT_EQ(m_sandbox.Balance(sb::kSoapEmay, kAccount), 8);

    // A send time selects SendMMSEx and goes through unchanged.
    ASSERT_EQ(emay.SubmitMMS(2, m_document, "20270115083000"), 0);
    EXPECT_EQ(m_sandbox.Journal().back().sendTime, "20270115083000");
}

TEST_F(SoapAdaptersTest, EmayRefusals) {
    CEmayMMS emay(Settings());
    Fill(emay, "wrong");
    emay.PrepareFolders(m_folder);
    // A wrong password gives code 7 and still writes one log, and the package files are removed
    // all the same.
    EXPECT_EQ(emay.SubmitMMS(1, m_document, ""), 7);
    EXPECT_EQ(FilesIn(m_folder / "LogMMSFile"), 1u);
    EXPECT_TRUE(PackageFilesGone());

    Fill(emay);
    // The platform's answer text decides the code; the log names the status and the id that
    // follows the saved text (empty when the id is unknown).
    const struct {
        const char* answer;
        int code;
        const char* logStart;  // nullptr: no log
    } cases[] = {
        {"OK:彩信保存成功,12345", 0,
         "彩信发送状态：提交成功\r\n\r\n彩信标题:晨报 & <周刊>\r\n\r\n"
         "彩信提交ID:12345\r\n\r\n"},
        {"ok:", 0,
         "彩信发送状态：提交成功\r\n\r\n彩信标题:晨报 & <周刊>\r\n\r\n彩信提交ID:\r\n\r\n"},
        {"error:余额不足", 7,
         "彩信发送状态：提交失败\r\n\r\n彩信标题:晨报 & <周刊>\r\n\r\n"
         "彩信提交ID:\r\n\r\n"},
        {"error:资源文件大于50K", 9, nullptr},
    };
    // Each case starts from an empty log folder, so FilesIn counts only the log of that
    // submission; the refusal about a resource file over 50K gives 9 and writes no log.
    for (const auto& c : cases) {
        fs::remove_all(m_folder / "LogMMSFile");
        fs::create_directories(m_folder / "LogMMSFile");
        // Makes the platform answer with the given text instead of processing the submission,
        // which is why the journal stays empty, as checked after the loop.
        m_sandbox.SetFault(sb::kSoapEmay, {.refusal = c.answer});
        EXPECT_EQ(emay.SubmitMMS(1, m_document, ""), c.code) << c.answer;
        if (!c.logStart) {
            EXPECT_EQ(FilesIn(m_folder / "LogMMSFile"), 0u) << c.answer;
            continue;
        }
        ASSERT_EQ(FilesIn(m_folder / "LogMMSFile"), 1u) << c.answer;
        std::ifstream log(fs::directory_iterator(m_folder / "LogMMSFile")->path(),
                          std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        // The log must start with the status, subject and id lines and end with the platform's raw
        // answer.
        EXPECT_EQ(text.substr(0, std::strlen(c.logStart)), c.logStart) << c.answer;
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.answer)), c.answer);
    }
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

TEST_F(SoapAdaptersTest, EmayCallFailuresGiveSixWithoutLog) {
    WriteSettings("http://wrong.example/");  // the service answers a 500 SOAP fault
    {
        CEmayMMS emay(Settings());
        Fill(emay);
        emay.PrepareFolders(m_folder);
        // A SOAP fault gives code 6 for a submission, the same as the failed connection below.
        EXPECT_EQ(emay.SubmitMMS(1, m_document, ""), 6);
        EXPECT_EQ(emay.Proxy().LastResult().status, SoapStatus::Fault);
        std::int64_t count = 5;
        EXPECT_FALSE(emay.GetMMSBalance(1, count));
        // A failed balance call sets the count to 0, unlike the -1 left by a refusal.
        EXPECT_EQ(count, 0);
    }
    // The settings now point every provider at port 1, and a freshly built adapter reads them.
    WriteSettings("", true);
    CEmayMMS emay(Settings());
    Fill(emay);
    emay.PrepareFolders(m_folder);
    EXPECT_EQ(emay.SubmitMMS(1, m_document, ""), 6);
    EXPECT_EQ(FilesIn(m_folder / "LogMMSFile"), 0u);
    EXPECT_TRUE(PackageFilesGone());
}

TEST_F(SoapAdaptersTest, ImobileSmsBalanceAndSubmission) {
    CImobileSMS sms(Settings());
    Fill(sms);
    std::int64_t count = 0;
    EXPECT_TRUE(sms.GetSMSBalance(count));
    EXPECT_EQ(count, 10);
    char id[64] = {};
    // On success the buffer receives the platform's message id, which the journal entry must
    // match.
    EXPECT_EQ(sms.SubmitSMS("你好 <&>", id), 0);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "你好 <&>");
    EXPECT_EQ(std::string(id), journal[0].messageId);

    // A platform State is passed on and leaves the id buffer alone.
    m_sandbox.SetFault(sb::kSoapImobileSms, {.refusal = "3"});
    char untouched[64] = {};
    EXPECT_EQ(sms.SubmitSMS("x", untouched), 3);
    EXPECT_EQ(untouched[0], 0);

    sms.m_strPassword = "wrong";
    count = 7;
    EXPECT_FALSE(sms.GetSMSBalance(count));
    EXPECT_EQ(count, 0);
    // With a bad password the balance call fails with count 0, and the submission returns 1.
    EXPECT_EQ(sms.SubmitSMS("x", untouched), 1);
}

TEST_F(SoapAdaptersTest, ImobileSmsRetriesThreeTimes) {
    CImobileSMS sms(Settings());
    Fill(sms);
    char id[64] = {};
    // A 503 is treated as repeatable, so the adapter makes three attempts and returns 6 after the
    // last.
    m_sandbox.SetFault(sb::kSoapImobileSms, {.status = 503});
    m_requests = 0;
    EXPECT_EQ(sms.SubmitSMS("x", id), 6);
    EXPECT_EQ(m_requests, 3);

    // Down for a while, then back: a later attempt gets through.
    std::thread recover([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        m_sandbox.ClearFaults();
    });
    m_requests = 0;
    EXPECT_EQ(sms.SubmitSMS("x", id), 0);
    recover.join();
    EXPECT_GE(m_requests, 2);
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
}

// A platform that may have taken the numbers gets no second call: the answer was cut off, or
// none came in time, after the request had gone out.
TEST_F(SoapAdaptersTest, ImobileNeverRepeatsASubmissionThePlatformMayHaveTaken) {
    CImobileSMS sms(Settings());
    Fill(sms);
    char id[64] = {};
    // The truncated answer comes after the platform took the submission: one journal entry, code 6
    // and no further attempt.
    m_sandbox.SetFault(sb::kSoapImobileSms, {.truncated = true});
    EXPECT_EQ(sms.SubmitSMS("x", id), 6);
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);

    m_sandbox.ClearJournal();
    // A 1 s time-out against a 1.5 s delay makes the client give up first; the sleep then lets the
    // sandbox finish, so the journal shows whether a second copy was sent.
    sms.Proxy().SetTimeoutSeconds(1);
    m_sandbox.SetFault(sb::kSoapImobileSms, {.delayMs = 1500});
    EXPECT_EQ(sms.SubmitSMS("x", id), 6);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(m_sandbox.Journal().size(), 1u) << "the slow platform took it once";

    CImobileMMS mms(Settings());
    Fill(mms);
    mms.PrepareFolders(m_folder);
    m_sandbox.ClearJournal();
    m_sandbox.SetFault(sb::kSoapImobileMms, {.truncated = true});
    // The MMS adapter keeps the same rule and still removes its package files.
    EXPECT_EQ(mms.SubmitMMS(m_document, id), 6);
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
    EXPECT_TRUE(PackageFilesGone());
}

TEST_F(SoapAdaptersTest, ImobileMmsSendsTheContainer) {
    CImobileMMS mms(Settings());
    Fill(mms);
    mms.PrepareFolders(m_folder);
    char id[64] = {};
    ASSERT_EQ(mms.SubmitMMS(m_document, id), 0);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(std::string(id), journal[0].messageId);
    std::string container = sb::SoapPackage(m_sandbox, sb::kSoapImobileMms, id);
    // The first part is frame 1's picture: its name, a zero byte and the length 3000.
    std::size_t zero = container.find('\0');
    ASSERT_NE(zero, std::string::npos);
    EXPECT_EQ(container.substr(zero + 1, 4), std::string("\xB8\x0B\0\0", 4));
    EXPECT_TRUE(PackageFilesGone());

    // A platform State of 3 is returned as it is, and the id buffer stays empty.
    m_sandbox.SetFault(sb::kSoapImobileMms, {.refusal = "3"});
    char untouched[64] = {};
    EXPECT_EQ(mms.SubmitMMS(m_document, untouched), 3);
    EXPECT_EQ(untouched[0], 0);
    // A 503 is repeated: three requests, code 6, and the package files are gone after the last
    // one.
    m_sandbox.SetFault(sb::kSoapImobileMms, {.status = 503});
    m_requests = 0;
    EXPECT_EQ(mms.SubmitMMS(m_document, untouched), 6);
    EXPECT_EQ(m_requests, 3);
    EXPECT_TRUE(PackageFilesGone());
    // A server error after the request was read is not repeated.
    m_sandbox.SetFault(sb::kSoapImobileMms, {.status = 500});
    m_requests = 0;
    EXPECT_EQ(mms.SubmitMMS(m_document, untouched), 6);
    EXPECT_EQ(m_requests, 1);
}

TEST_F(SoapAdaptersTest, MdBalanceAndSmsSubmission) {
    CMdMMS md(Settings());
    Fill(md);
    // The platform password is the MD5 hex of the account followed by the password, as Fill set
    // them.
    EXPECT_EQ(md.PlatformPassword(), Md5Hex(std::string(kAccount) + kPassword));
    std::int64_t count = 0;
    EXPECT_TRUE(md.GetSMSBalance(count));
    EXPECT_EQ(count, 10);
    // Each kind of call sets its own time-out on the proxy, so the value left afterwards shows
    // which kind ran last.
    EXPECT_EQ(md.Proxy().TimeoutSeconds(), CMdMMS::kBalanceTimeout);

    char id[64] = {};
    // Here 1 marks an accepted SMS: the 14-digit send time reaches the platform as 2027-01-15
    // 08:30:00, and the extension 01 passes through.
    EXPECT_EQ(md.SubmitSMS("20270115083000", "会议 & 通知", id, "01"), 1);
    EXPECT_EQ(md.Proxy().TimeoutSeconds(), CMdMMS::kSendTimeout);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].sendTime, "2027-01-15 08:30:00");
    EXPECT_EQ(journal[0].text, "会议 & 通知");
    EXPECT_EQ(journal[0].extension, "01");
    EXPECT_EQ(std::string(id), journal[0].messageId);

    m_sandbox.SetFault(sb::kSoapMd, {.refusal = "-4"});
    // A platform refusal code is returned as the result itself.
    EXPECT_EQ(md.SubmitSMS("", "x", id, ""), -4);

    md.m_strPassword = "wrong";
    EXPECT_FALSE(md.GetSMSBalance(count));
    // A wrong password leaves the platform's -2 in the count and returns false.
    EXPECT_EQ(count, -2);
}

TEST_F(SoapAdaptersTest, MdMmsSubmission) {
    CMdMMS md(Settings());
    Fill(md);
    md.PrepareFolders(m_folder);
    char id[64] = {};
    std::string error;
    // 0 is success; on failure error receives a text for the user.
    ASSERT_EQ(md.SubmitMMS(m_document, "", id, error), 0) << error;
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "晨报 & <周刊>");
    std::string parts = sb::SoapPackage(m_sandbox, sb::kSoapMd, id);
    // Parts are named frame_position and listed with a comma after each name and a semicolon
    // between entries; frame 1's text comes first.
    EXPECT_EQ(parts.substr(0, 8), "1_1.txt,");
    EXPECT_NE(parts.find(";1_2.jpg,"), std::string::npos);
    EXPECT_NE(parts.find(";2_1.txt,"), std::string::npos);

    const std::pair<const char*, const char*> refusals[] = {
        {"-2", "帐号/密码不正确！"},
        {"-18", "等上一批提交结果返回再继续下一批提交！"},
        {"-7", "发送错误(-7)！"},
    };
    // Every refusal code returns 1. Known codes map to fixed texts, and other codes such as -7 get
    // a generic text that includes the code.
    for (const auto& [code, text] : refusals) {
        m_sandbox.SetFault(sb::kSoapMd, {.refusal = code});
        error.clear();
        EXPECT_EQ(md.SubmitMMS(m_document, "", id, error), 1);
        EXPECT_EQ(error, text) << code;
    }

    // Removing both 1.jpg and a.jpg leaves frame 1's picture missing under either name, and the
    // submission still succeeds.
    fs::remove(fs::path(m_document).parent_path() / "1.jpg");
    fs::remove(fs::path(m_document).parent_path() / "a.jpg");
    m_sandbox.ClearFaults();
    EXPECT_EQ(md.SubmitMMS(m_document, "", id, error), 0) << "a missing picture is dropped";
}

// A snapshot that cannot be read would go out as an empty newspaper under the default subject
// to every number: refused before any request. Missing media alone still go out.
TEST_F(SoapAdaptersTest, UnreadableSnapshotIsRefusedWithoutARequest) {
    CEmayMMS emay(Settings());
    CImobileMMS imobile(Settings());
    CMdMMS md(Settings());
    Fill(emay);
    Fill(imobile);
    Fill(md);
    emay.PrepareFolders(m_folder);
    imobile.PrepareFolders(m_folder);
    md.PrepareFolders(m_folder);
    const fs::path snapshot = fs::path(m_document).parent_path();
    // The first path names a snapshot that does not exist and the second a folder rather than an
    // INI; every adapter must return 1 without sending a request.
    for (const std::string& path :
         {(m_folder / "SendMMSFile" / "SendMMSFile-9" / "SendMMSFile-9.ini").string(),
          snapshot.string()}) {
        m_requests = 0;
        EXPECT_EQ(emay.SubmitMMS(1, path, ""), 1) << path;
        char id[64] = {};
        EXPECT_EQ(imobile.SubmitMMS(path, id), 1) << path;
        std::string error;
        EXPECT_EQ(md.SubmitMMS(path, "", id, error), 1) << path;
        EXPECT_EQ(error, "装载文件错！");
        EXPECT_EQ(m_requests, 0) << path;
    }
    EXPECT_TRUE(m_sandbox.Journal().empty());
    // The balance is still 10, so nothing was charged.
    EXPECT_EQ(m_sandbox.Balance(sb::kSoapEmay, kAccount), 10);
    EXPECT_EQ(FilesIn(m_folder / "LogMMSFile"), 0u);
    EXPECT_TRUE(PackageFilesGone());

    // Windows separators in the snapshot path are read as the document they name.
    std::string windows = m_document;
    // Every / becomes \, as in a path written on Windows.
    for (char& c : windows)
        if (c == '/') c = '\\';
    ASSERT_EQ(emay.SubmitMMS(1, windows, ""), 0);
    EXPECT_EQ(m_sandbox.Journal().back().text, "晨报 & <周刊>");

    // Every media file gone: the SMIL of empty frames goes out alone.
    for (const auto& entry : fs::directory_iterator(snapshot))
        if (entry.path() != fs::path(m_document)) fs::remove(entry.path());
    ASSERT_EQ(emay.SubmitMMS(1, m_document, ""), 0);
    std::string zip =
        sb::SoapPackage(m_sandbox, sb::kSoapEmay, m_sandbox.Journal().back().messageId);
    EXPECT_NE(zip.find(".smil"), std::string::npos);
    EXPECT_EQ(zip.find(".txt"), std::string::npos);
    EXPECT_EQ(zip.find(".jpg"), std::string::npos);
}

TEST_F(SoapAdaptersTest, MdNetworkDown) {
    WriteSettings("", true);
    CMdMMS md(Settings());
    Fill(md);
    md.PrepareFolders(m_folder);
    char id[64] = {};
    std::string error;
    // Without a network every Md call fails: the MMS submission returns 1 with the network error
    // text, the SMS submission -99, the reply fetch false and the balance 0.
    EXPECT_EQ(md.SubmitMMS(m_document, "", id, error), 1);
    EXPECT_EQ(error, "网络传输错误！");
    EXPECT_EQ(md.SubmitSMS("", "x", id, ""), -99);
    ReceivedBuffer buffer;
    EXPECT_FALSE(md.FetchReplies(buffer));
    std::int64_t count = 3;
    EXPECT_FALSE(md.GetSMSBalance(count));
    EXPECT_EQ(count, 0);
}

TEST_F(SoapAdaptersTest, MdRepliesAreDecodedAndCapped) {
    // The second reply's time cannot be read, so that reply is dropped: two of the three replies
    // reach the buffer, in the order they were added.
    m_sandbox.AddReply(sb::kSoapMd, {kAccount, "13900000009", "1065", "中 a&b", "20270115083000"});
    m_sandbox.AddReply(sb::kSoapMd, {kAccount, "13900000008", "1066", "bad", "not a time"});
    m_sandbox.AddReply(sb::kSoapMd, {kAccount, "13900000007", "1067", "ok", "20270116090000"});
    CMdMMS md(Settings());
    Fill(md);
    ReceivedBuffer buffer;
    ASSERT_TRUE(md.FetchReplies(buffer));
    ASSERT_EQ(buffer.Count(), 2);
    EXPECT_EQ(buffer.At(0).mobile, "13900000009");
    EXPECT_EQ(buffer.At(0).destId, "1065");
    EXPECT_EQ(buffer.At(0).content, "中 a&b");
    EXPECT_EQ(buffer.At(0).time, "20270115083000");
    EXPECT_EQ(buffer.At(1).mobile, "13900000007");

    for (int i = 0; i < 5; ++i)
        m_sandbox.AddReply(
            sb::kSoapMd, {kAccount, "1390000000" + std::to_string(i), "1", "t", "20270115083000"});
    // Leaving two free slots before fetching five replies shows that the fetch stops at the
    // capacity and still returns true.
    while (buffer.Count() < ReceivedBuffer::kCapacity - 2)
        buffer.Append({"1", "x", "20270101000000", "d"});
    ASSERT_TRUE(md.FetchReplies(buffer));
    EXPECT_EQ(buffer.Count(), ReceivedBuffer::kCapacity);
}

TEST_F(SoapAdaptersTest, MdRegisterAgainAfterUnRegister) {
    CMdMMS md(Settings());
    Fill(md);
    EXPECT_TRUE(md.Register("【签名】"));
    // Registration sets its own time-out on the proxy for the call.
    EXPECT_EQ(md.Proxy().TimeoutSeconds(), CMdMMS::kRegisterTimeout);
    m_requests = 0;
    EXPECT_TRUE(md.Register("【签名】")) << "-1 leads to UnRegister and one more Register";
    EXPECT_EQ(m_requests, 3);
    md.m_strPassword = "wrong";
    EXPECT_FALSE(md.Register("x"));
}

TEST_F(SoapAdaptersTest, UseProxySendsTheAbsoluteUri) {
    // The sandbox's own listener stands in for the HTTP proxy: it sees the absolute URI, which
    // it does not route, and answers 404, so the call fails - but only through the proxy.
    CImobileSMS sms(Settings());
    Fill(sms);
    // Here the port is given as a string. An empty host and port switch the proxy off again, after
    // which the direct call returns the balance of 10.
    EXPECT_TRUE(
        sms.UseProxy("127.0.0.1", std::to_string(m_sandbox.Port(sb::kSoapMd, sb::kSoapServer))));
    std::int64_t count = 0;
    EXPECT_FALSE(sms.GetSMSBalance(count));
    EXPECT_TRUE(sms.UseProxy("", ""));
    EXPECT_TRUE(sms.GetSMSBalance(count));
    EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace mervane
