/*
 * Drives the CCellhttp, CGdhttpSMS and CHongshuhttp channels over real HTTP. The first fixture
 * starts a sandbox server hosting the providers and writes a providers.ini pointing at it into a
 * temporary program folder. It also stores a two-frame MMS snapshot described by doc.ini. Tests
 * call a channel and then read the sandbox's journal, balances and settings to see what arrived.
 * The last fixture points every server at one local stub, so the channels can be fed answers the
 * sandbox never gives.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "channels/cellhttp.h"
#include "channels/gdhttp_sms.h"
#include "channels/hongshuhttp.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "local_server.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/sandbox_server.h"

using namespace mervane;
namespace fs = std::filesystem;

namespace {

// SetUp registers this account with every provider. Tests set a channel's password to something
// else to get the provider's login refusal.
constexpr const char* kAccount = "acct";
constexpr const char* kPassword = "secret";
// The error text the channels report when the request itself fails.
constexpr const char* kNetworkError = "网络错误！";

// A temporary program folder, removed with the test.
class Folder {
public:
    Folder() {
        // The process id and a per-process counter make each folder name unique, and any leftover
        // of that name is removed first.
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("mervane_cgh_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~Folder() {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    const fs::path& Path() const { return m_path; }
    void Write(const std::string& relative, const std::string& bytes) const {
        fs::path path = m_path / relative;
        fs::create_directories(path.parent_path());
        // Binary mode keeps CRLF line ends and non-text bytes exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    fs::path m_path;
};

// The three providers on free ports, a program folder whose providers.ini points at them, and
// a send snapshot of two frames: a picture and a text, then a text and a sound.
class MmsHttpChannels : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox::AddHttpMmsProviders(m_sandbox);
        for (const auto& provider : sandbox::HttpMmsProviders()) {
            // Each account starts with a balance of 10, which the balance tests read back.
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", 10});
        }
        ASSERT_TRUE(m_sandbox.Start());
        // The providers text is read only after Start. The [HTTP] section adds the connect and
        // overall timeouts the channels use.
        std::string ini = m_sandbox.ProvidersIni();
        ini += "[HTTP]\r\nConnectTimeout=2\r\nTimeout=5\r\n";
        m_folder.Write("Parameter/providers.ini", ini);
        for (const char* folder : {"ZipMMSFile", "SmilMMSFile", "LogMMSFile"}) {
            fs::create_directories(m_folder.Path() / folder);
        }
        // A few non-text bytes after the filler make the picture a binary payload.
        m_picture = std::string(3000, 'P') + std::string("\x01\x02\xff", 3);
        m_text1 = "你好，世界！";
        m_text2 = "第二帧 & <b>";
        m_sound = std::string(700, 'M');
        std::string snapshot = "SendMMSFile/SendMMSFile-1/";
        m_folder.Write(snapshot + "photo.jpg", m_picture);
        m_folder.Write(snapshot + "a.txt", m_text1);
        m_folder.Write(snapshot + "b.txt", m_text2);
        m_folder.Write(snapshot + "tune.mid", m_sound);
        // The subject becomes the journal text in the submit tests. Frame 1 holds the picture, the
        // first text and a play time; frame 2 holds the second text and the sound.
        m_folder.Write(snapshot + "doc.ini",
                       "[标题]\r\nSubject=测试手机报\r\n[帧数目]\r\nFrameCount=2\r\n[帧文件]\r\n"
                       "ImageFileFullName1=photo.jpg\r\nTxtFileFullName1=a.txt\r\n"
                       "PlayTime1=5000\r\nTxtFileFullName2=b.txt\r\n"
                       "AudioFileFullName2=tune.mid\r\n");
        m_document = (m_folder.Path() / snapshot / "doc.ini").string();
    }
    void TearDown() override { m_sandbox.Stop(); }

    ProviderSettings Settings() const { return ProviderSettings::InProgramFolder(m_folder.Path()); }

    std::string Md5(const std::string& bytes) const { return Md5Hex(bytes); }

    Folder m_folder;
    sandbox::SandboxServer m_sandbox;
    std::string m_document;
    std::string m_picture, m_text1, m_text2, m_sound;
};

TEST_F(MmsHttpChannels, CellhttpBalances) {
    CCellhttp cell(Settings());
    cell.m_strAccount = kAccount;
    cell.m_strPassword = kPassword;
    std::int64_t sms = 0, mms = 0;
    EXPECT_TRUE(cell.GetSMSBalance(sms));
    EXPECT_TRUE(cell.GetMMSBalance(mms));
    EXPECT_EQ(sms, 10);
    EXPECT_EQ(mms, 10);
    // With a wrong password the balance query fails and leaves the output at its earlier value.
    cell.m_strPassword = "wrong";
    std::int64_t bad = 7;
    EXPECT_FALSE(cell.GetSMSBalance(bad));
    EXPECT_EQ(bad, 7);
}

TEST_F(MmsHttpChannels, CellhttpSendsTheWholePresentationInline) {
    CCellhttp cell(Settings());
    cell.PrepareFolders(m_folder.Path());
    cell.m_strAccount = kAccount;
    cell.m_strPassword = kPassword;
    cell.m_strMobiles = "13800000001,13800000002";
    std::string error;
    // The 14-digit send time reaches the provider split with dashes, a space and colons.
    ASSERT_EQ(cell.SubmitMMS(m_document, "20260102030405", error), 0) << error;
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "测试手机报");
    EXPECT_EQ(journal[0].sendTime, "2026-01-02 03:04:05");
    EXPECT_EQ(journal[0].numbers.size(), 2u);
    // Each medium is renamed by frame number and extension, listed in frame order, with its MD5.
    EXPECT_EQ(m_sandbox.Setting("CCellhttp", "LastPackage"),
              "1.jpg=" + Md5(m_picture) + ";1.txt=" + Md5(m_text1) + ";2.txt=" + Md5(m_text2) +
                  ";2.mid=" + Md5(m_sound));
    // Sending to two numbers takes the balance from 10 to 8.
    EXPECT_EQ(m_sandbox.Balance("CCellhttp", kAccount), 8);
}

TEST_F(MmsHttpChannels, CellhttpRefusalsAndNetwork) {
    CCellhttp cell(Settings());
    cell.PrepareFolders(m_folder.Path());
    cell.m_strAccount = kAccount;
    cell.m_strPassword = "wrong";
    cell.m_strMobiles = "13800000001";
    std::string error;
    // A login refusal returns the provider's code 2 with its text, and a refusal code from the
    // provider is returned as the result.
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 2);
    EXPECT_EQ(error, "用户名或密码错误");

    cell.m_strPassword = kPassword;
    m_sandbox.SetFault("CCellhttp", {.refusal = "7"});
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 7);
    EXPECT_EQ(error, "拒绝发送");

    // A malformed answer gives 1 and leaves the error text alone, while an HTTP error status gives
    // 1 with the network error text.
    m_sandbox.SetFault("CCellhttp", {.malformed = true});
    error = "untouched";
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 1);
    EXPECT_EQ(error, "untouched");

    m_sandbox.SetFault("CCellhttp", {.status = 500});
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 1);
    EXPECT_EQ(error, kNetworkError);

    m_sandbox.Stop();
    error.clear();
    std::int64_t count = 0;
    EXPECT_FALSE(cell.GetMMSBalance(count));
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 1);
    EXPECT_EQ(error, kNetworkError);
    // Only the submission whose answer was spoiled on the way back reached the journal.
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
}

TEST_F(MmsHttpChannels, CellhttpRefusesAMediumLargerThanTheProviderBuffer) {
    // One byte over the limit is refused with 1 before anything is sent.
    m_folder.Write("SendMMSFile/SendMMSFile-1/photo.jpg",
                   std::string(CCellhttp::kMaxMediaBytes + 1, 'P'));
    CCellhttp cell(Settings());
    cell.PrepareFolders(m_folder.Path());
    std::string error;
    EXPECT_EQ(cell.SubmitMMS(m_document, "", error), 1);
    EXPECT_EQ(error, "内存空间不够！");
}

class GdhttpChannel : public MmsHttpChannels {
protected:
    // Runs the base SetUp first, so the sandbox and providers.ini exist before the channel reads
    // its settings.
    void SetUp() override {
        MmsHttpChannels::SetUp();
        m_gd = std::make_unique<CGdhttpSMS>(Settings());
        m_gd->PrepareFolders(m_folder.Path());
        m_gd->m_strSmsAccount = kAccount;
        m_gd->m_strSmsPassword = kPassword;
        m_gd->m_strMmsAccount = kAccount;
        m_gd->m_strMmsPassword = kPassword;
        m_gd->m_strMobiles = "13800000001";
    }
    std::unique_ptr<CGdhttpSMS> m_gd;
};

TEST_F(GdhttpChannel, SmsBalanceSwitchesToTheOtherPort) {
    std::int64_t count = 0;
    EXPECT_TRUE(m_gd->GetSMSBalance(count));
    EXPECT_EQ(count, 10);
    // The first query is answered on port 9000.
    EXPECT_EQ(m_gd->m_strSmsPort, "9000");

    // Moving the provider's home server to 9002 makes the channel try the other port, and it keeps
    // the port that answered.
    m_sandbox.SetSetting("CGdhttpSMS", "HomeServer", "SmsServer9002");
    count = 0;
    EXPECT_TRUE(m_gd->GetSMSBalance(count));
    EXPECT_EQ(count, 10);
    EXPECT_EQ(m_gd->m_strSmsPort, "9002");
    // The next query starts on the port that answered.
    EXPECT_TRUE(m_gd->GetSMSBalance(count));
    EXPECT_EQ(m_gd->m_strSmsPort, "9002");

    m_gd->m_strSmsPassword = "wrong";
    m_gd->m_strSmsPort = "9000";
    count = 5;
    // When both ports refuse, the count is set to 0 rather than left alone, and the port ends on
    // 9002.
    EXPECT_FALSE(m_gd->GetSMSBalance(count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_gd->m_strSmsPort, "9002");
}

// The provider refuses (code 2) a content type that does not fit the text's length, so the
// 70- and 71-character texts below only pass with 15 and 8.
TEST_F(GdhttpChannel, SubmitSms) {
    std::string text70 = std::string(69, 'a') + "中";
    char id[20] = {};
    // The id buffer receives the message id, which matches the journal entry. Send time and
    // extension pass through unchanged.
    EXPECT_EQ(m_gd->SubmitSMS("20260102030405", text70, id, "20260103000000", "12"), 0);
    EXPECT_STRNE(id, "");
    char id2[20] = {};
    EXPECT_EQ(m_gd->SubmitSMS("", text70 + "b", id2, "", ""), 0);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].text, text70);
    EXPECT_EQ(journal[0].extension, "12");
    EXPECT_EQ(journal[0].sendTime, "20260102030405");
    EXPECT_EQ(journal[0].messageId, std::string(id));

    m_sandbox.SetFault("CGdhttpSMS", {.refusal = "9"});
    char none[20] = {};
    // A refusal code is returned as it is. A malformed answer, an HTTP error or a stopped server
    // gives -1, and a wrong password gives 4.
    EXPECT_EQ(m_gd->SubmitSMS("", "x", none, "", ""), 9);
    m_sandbox.SetFault("CGdhttpSMS", {.malformed = true});
    EXPECT_EQ(m_gd->SubmitSMS("", "x", none, "", ""), -1);
    m_sandbox.SetFault("CGdhttpSMS", {.status = 404});
    EXPECT_EQ(m_gd->SubmitSMS("", "x", none, "", ""), -1);
    m_sandbox.ClearFaults();
    m_gd->m_strSmsPassword = "wrong";
    EXPECT_EQ(m_gd->SubmitSMS("", "x", none, "", ""), 4);
    m_sandbox.Stop();
    EXPECT_EQ(m_gd->SubmitSMS("", "x", none, "", ""), -1);
}

TEST_F(GdhttpChannel, MmsGoesAsHexZipAndLeavesNothingBehind) {
    std::int64_t count = 0;
    EXPECT_TRUE(m_gd->GetMMSBalance(count));
    EXPECT_EQ(count, 10);

    char id[20] = {};
    std::string error;
    ASSERT_EQ(m_gd->SubmitMMS(m_document, "77", id, error), 0) << error;
    // Success also fills the error text, with 提交成功.
    EXPECT_EQ(error, "提交成功");
    EXPECT_STRNE(id, "");
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "测试手机报");  // from title.txt
    EXPECT_EQ(journal[0].extension, "77");
    std::string smil = m_gd->Package().SmilText();
    // Besides the four media, the package carries the SMIL the channel built and a title.txt
    // holding the subject.
    EXPECT_EQ(m_sandbox.Setting("CGdhttpSMS", "LastPackage"),
              "1.jpg=" + Md5(m_picture) + ";1.txt=" + Md5(m_text1) + ";2.txt=" + Md5(m_text2) +
                  ";2.mid=" + Md5(m_sound) + ";mms.smil=" + Md5(smil) +
                  ";title.txt=" + Md5("测试手机报"));
    // The zip and SMIL work files are removed after the send.
    EXPECT_TRUE(fs::is_empty(m_folder.Path() / "ZipMMSFile"));
    EXPECT_TRUE(fs::is_empty(m_folder.Path() / "SmilMMSFile"));

    m_gd->m_strMmsPassword = "wrong";
    EXPECT_FALSE(m_gd->GetMMSBalance(count));
    char none[20] = {};
    // A wrong MMS password gives 1001 and its text. A malformed answer here gives 1 with the
    // network error text, unlike CCellhttp.
    EXPECT_EQ(m_gd->SubmitMMS(m_document, "", none, error), 1001);
    EXPECT_EQ(error, "用户名或密码错误");
    m_sandbox.SetFault("CGdhttpSMS", {.malformed = true});
    EXPECT_EQ(m_gd->SubmitMMS(m_document, "", none, error), 1);
    EXPECT_EQ(error, kNetworkError);
    m_sandbox.Stop();
    error.clear();
    EXPECT_EQ(m_gd->SubmitMMS(m_document, "", none, error), 1);
    EXPECT_EQ(error, kNetworkError);
    // The zip folder is left empty after failed sends too.
    EXPECT_TRUE(fs::is_empty(m_folder.Path() / "ZipMMSFile"));
}

TEST_F(GdhttpChannel, SequenceNumberIsTwentyDigits) {
    std::string seq = CGdhttpSMS::SequenceNumber();
    EXPECT_EQ(seq.size(), 20u);
    EXPECT_EQ(seq.find_first_not_of("0123456789"), std::string::npos);
    // The MMS password digest is the MD5 hex of the two strings joined.
    EXPECT_EQ(CGdhttpSMS::MmsPasswordDigest("a", "b"), Md5Hex("ab"));
}

TEST_F(GdhttpChannel, RepliesAreAppendedWithTheirTimes) {
    m_sandbox.AddReply("CGdhttpSMS", {kAccount, "13900000001", "", "收到", "20260102030405"});
    // This reply's time is too short, and it is skipped.
    m_sandbox.AddReply("CGdhttpSMS", {kAccount, "13900000002", "", "bad time", "2026"});
    m_sandbox.AddReply("CGdhttpSMS", {kAccount, "13900000003", "", "ok", "20260102030406"});
    ReceivedBuffer buffer;
    buffer.Append({"earlier", "x", "20260101000000", ""});
    // The two accepted replies are appended after the entry already in the buffer, at indexes 1
    // and 2.
    ASSERT_TRUE(m_gd->FetchReplies(buffer));
    ASSERT_EQ(buffer.Count(), 3);
    EXPECT_EQ(buffer.At(1).mobile, "13900000001");
    EXPECT_EQ(buffer.At(1).content, "收到");
    EXPECT_EQ(buffer.At(1).time, "20260102030405");
    EXPECT_EQ(buffer.At(1).destId, "");
    EXPECT_EQ(buffer.At(2).mobile, "13900000003");

    // Replies are fetched with the MMS credentials, so a wrong MMS password fails.
    m_gd->m_strMmsPassword = "wrong";
    EXPECT_FALSE(m_gd->FetchReplies(buffer));
    m_sandbox.Stop();
    EXPECT_FALSE(m_gd->FetchReplies(buffer));
    // Failed fetches add nothing to the buffer.
    EXPECT_EQ(buffer.Count(), 3);
}

class HongshuChannel : public MmsHttpChannels {
protected:
    void SetUp() override {
        MmsHttpChannels::SetUp();
        m_hs = std::make_unique<CHongshuhttp>(Settings());
        m_hs->PrepareFolders(m_folder.Path());
        m_hs->m_strAccount = kAccount;
        m_hs->m_strPassword = kPassword;
        m_hs->m_strServiceId = "yw01";
        m_hs->m_strMobiles = "13800000001,13800000002";
    }
    std::unique_ptr<CHongshuhttp> m_hs;
};

TEST_F(HongshuChannel, Balances) {
    std::int64_t sms = 0, mms = 0;
    EXPECT_TRUE(m_hs->GetSMSBalance(sms));
    EXPECT_TRUE(m_hs->GetMMSBalance(mms));
    EXPECT_EQ(sms, 10);
    EXPECT_EQ(mms, 10);
    m_hs->m_strPassword = "wrong";
    EXPECT_FALSE(m_hs->GetSMSBalance(sms));
    EXPECT_FALSE(m_hs->GetMMSBalance(mms));
}

TEST_F(HongshuChannel, SubmitSms) {
    // Success is 1 for this channel, not 0.
    EXPECT_EQ(m_hs->SubmitSMS("20260102030405", "你好", "5"), 1);
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "你好");
    EXPECT_EQ(journal[0].extension, "5");
    EXPECT_EQ(journal[0].numbers.size(), 2u);

    // Refusal "0#0" maps to 99 and a plain code is returned as is. An HTTP error gives 98, a wrong
    // password -2 and a stopped server 97.
    m_sandbox.SetFault("CHongshuhttp", {.refusal = "0#0"});
    EXPECT_EQ(m_hs->SubmitSMS("", "x", ""), 99);
    m_sandbox.SetFault("CHongshuhttp", {.refusal = "104"});
    EXPECT_EQ(m_hs->SubmitSMS("", "x", ""), 104);
    m_sandbox.SetFault("CHongshuhttp", {.status = 503});
    EXPECT_EQ(m_hs->SubmitSMS("", "x", ""), 98);
    m_sandbox.ClearFaults();
    m_hs->m_strPassword = "wrong";
    EXPECT_EQ(m_hs->SubmitSMS("", "x", ""), -2);
    m_sandbox.Stop();
    EXPECT_EQ(m_hs->SubmitSMS("", "x", ""), 97);
}

TEST_F(HongshuChannel, MmsUploadThenNumbers) {
    std::string mmsId, error;
    // The upload only stores the presentation and returns its id; nothing is sent until numbers
    // are submitted.
    ASSERT_EQ(m_hs->UploadMMS(m_document, "", mmsId, error), 0) << error;
    ASSERT_FALSE(mmsId.empty());
    EXPECT_TRUE(m_sandbox.Journal().empty());  // nothing is sent before the numbers
    ASSERT_EQ(m_hs->SubmitMMSNumbers(mmsId, error), 0) << error;
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].text, "测试手机报");
    EXPECT_EQ(journal[0].numbers.size(), 2u);
    // This provider receives each frame's text before its picture.
    EXPECT_EQ(m_sandbox.Setting("CHongshuhttp", "LastPackage"),
              "1.txt=" + Md5(m_text1) + ";1.jpg=" + Md5(m_picture) + ";2.txt=" + Md5(m_text2) +
                  ";2.mid=" + Md5(m_sound));
    // The same upload serves a second batch.
    m_hs->m_strMobiles = "13800000003";
    EXPECT_EQ(m_hs->SubmitMMSNumbers(mmsId, error), 0);
    // Three numbers over two batches take the balance from 10 to 7.
    EXPECT_EQ(m_sandbox.Balance("CHongshuhttp", kAccount), 7);
}

TEST_F(HongshuChannel, MmsRefusals) {
    std::string mmsId, error;
    ASSERT_EQ(m_hs->UploadMMS(m_document, "", mmsId, error), 0);
    struct Case {
        std::string mobiles, yw, id;
        const char* message;
    };
    std::string many;
    // 101 numbers joined by commas, one more than a batch may hold.
    for (int i = 0; i < 101; ++i) many += (i ? "," : "") + std::to_string(13800000000LL + i);
    // Each refusal returns 1 and sets the message for the provider's code. The cases are an
    // unknown id, a non-numeric id, an empty service id, no numbers, and too many numbers.
    for (const Case& c : {Case{"13800000001", "yw01", "999999", "mms_id不存在！"},
                          Case{"13800000001", "yw01", "abc", "mms_id非法！"},
                          Case{"13800000001", "", mmsId, "业务代码不正确或为空！"},
                          Case{"", "yw01", mmsId, "号码为空！"},
                          Case{many, "yw01", mmsId, "一次上传的号码大于100个！"}}) {
        m_hs->m_strMobiles = c.mobiles;
        m_hs->m_strServiceId = c.yw;
        error.clear();
        EXPECT_EQ(m_hs->SubmitMMSNumbers(c.id, error), 1) << c.message;
        EXPECT_EQ(error, c.message);
    }
    // A code outside the table leaves the text as it was.
    m_hs->m_strMobiles = "13800000001";
    m_hs->m_strServiceId = "yw01";
    m_sandbox.SetFault("CHongshuhttp", {.refusal = "-99"});
    error = "before";
    EXPECT_EQ(m_hs->SubmitMMSNumbers(mmsId, error), 1);
    EXPECT_EQ(error, "before");
    m_sandbox.ClearFaults();

    m_hs->m_strPassword = "wrong";
    EXPECT_EQ(m_hs->UploadMMS(m_document, "", mmsId, error), 1);
    EXPECT_EQ(error, "用户名或者密码错误！");
    m_sandbox.Stop();
    EXPECT_EQ(m_hs->UploadMMS(m_document, "", mmsId, error), 1);
    EXPECT_EQ(error, kNetworkError);
    error.clear();
    EXPECT_EQ(m_hs->SubmitMMSNumbers("1", error), 1);
    EXPECT_EQ(error, kNetworkError);
    // None of these attempts reached the journal.
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

// Answers the sandbox never gives: every server of the three providers points at one stub
// that answers what the case sets and keeps the last request's headers.
class CannedAnswers : public MmsHttpChannels {
protected:
    void SetUp() override {
        MmsHttpChannels::SetUp();
        // The stub answers on its own threads, so the answer and headers are guarded by the mutex
        // that Answer and LastHeaders also take.
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            m_lastHeaders.clear();
            for (const auto& [name, value] : request.headers) {
                m_lastHeaders += name + ": " + value + "\n";
            }
            response.set_content(m_answer, "text/plain; charset=utf-8");
        };
        m_stub.Http().Get(".*", handler);
        m_stub.Http().Post(".*", handler);
        m_stub.Start();
        std::string base = "=http://127.0.0.1:" + std::to_string(m_stub.Port()) + "\r\n";
        // Overwrites the sandbox's providers.ini so that every server each channel may use,
        // including CGdhttpSMS's port 9000 SMS server, points at the stub.
        m_folder.Write("Parameter/providers.ini",
                       "[CCellhttp]\r\nSmsServer" + base + "MmsServer" + base +
                           "[CHongshuhttp]\r\nSmsBalanceServer" + base + "SmsServer" + base +
                           "MmsBalanceServer" + base + "MmsServer" + base +
                           "[CGdhttpSMS]\r\nSmsServer9000" + base + "MmsServer" + base);
    }
    void TearDown() override {
        // The stub stops before the sandbox is torn down.
        m_stub.Stop();
        MmsHttpChannels::TearDown();
    }
    // GBK text, sent as UTF-8 (the text answers are decoded back into GBK).
    void Answer(const std::string& gbkText) {
        std::lock_guard lock(m_mutex);
        m_answer = gbk::ToUtf8(gbkText);
    }
    std::string LastHeaders() {
        std::lock_guard lock(m_mutex);
        return m_lastHeaders;
    }

    LocalServer m_stub;
    std::mutex m_mutex;
    std::string m_answer;
    std::string m_lastHeaders;
};

TEST_F(CannedAnswers, HongshuMmsBalanceFallsBackFromCarrierToCarrier) {
    CHongshuhttp hs(Settings());
    struct Case {
        const char* answer;
        bool ok;
        std::int64_t count;
    };
    // The count comes from CM unless CM is zero or negative, then from UN, then from CDMA. An
    // answer lacking CDMA fails and keeps the count at -9, even though CM holds 3.
    for (const Case& c : {Case{"result=0&CM:count=0&UN:count=0&CDMA:count=5", true, 5},
                          Case{"result=0&CM:count=0&UN:count=0&CDMA:count=0", true, 0},
                          Case{"result=0&CM:count=3&UN:count=7&CDMA:count=9", true, 3},
                          Case{"result=0&CM:count=-1&UN:count=7&CDMA:count=9", true, 7},
                          Case{"result=0&CM:count=3&UN:count=7", false, -9}}) {
        SCOPED_TRACE(c.answer);
        Answer(c.answer);
        std::int64_t count = -9;
        EXPECT_EQ(hs.GetMMSBalance(count), c.ok);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(CannedAnswers, HongshuReadsItsNumberAnswers) {
    CHongshuhttp hs(Settings());
    // An answer of 0#12 counts as success, 1.
    Answer("0#12");
    EXPECT_EQ(hs.SubmitSMS("", "x", ""), 1);

    // The upload's number is the MMS id; an answer that is no number is not an upload, and a
    // numbers step that is not answered with a number is not accepted.
    struct Case {
        const char* answer;
        int upload;
        const char* id;
        int numbers;
        const char* error;
    };
    // Whitespace and CRLF around 0 are stripped, and 0 is an accepted id. -6 maps to the
    // service-id message, and HTML or an empty answer gives the network error text.
    for (const Case& c :
         {Case{"4711", 0, "4711", 0, "before"}, Case{" 0\r\n", 0, "0", 0, "before"},
          Case{"-6", 1, "", 1, "业务代码不正确或为空！"},
          Case{"<html>busy</html>", 1, "", 1, kNetworkError}, Case{"", 1, "", 1, kNetworkError}}) {
        SCOPED_TRACE(c.answer);
        Answer(c.answer);
        std::string id, error = "before";
        EXPECT_EQ(hs.UploadMMS(m_document, "", id, error), c.upload);
        EXPECT_EQ(id, c.id);
        error = "before";
        EXPECT_EQ(hs.SubmitMMSNumbers("1", error), c.numbers);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(CannedAnswers, CellhttpReturnCodeAndInfo) {
    CCellhttp cell(Settings());
    cell.PrepareFolders(m_folder.Path());
    struct Case {
        const char* answer;
        int code;
        const char* error;
    };
    // return="0" succeeds and keeps the error text even when info is present, and return without
    // info gives the network error text. info is read from the element carrying return, not from
    // an earlier one. Single-quoted attributes are not read, so the result is 1 with the text
    // kept.
    for (const Case& c :
         {Case{"<root return=\"0\" info=\"余额不足\"></root>", 0, "before"},
          Case{"<root return=\"7\"></root>", 7, kNetworkError},
          Case{"<head info=\"早\"/><root return=\"5\" info=\"号码错误\"/>", 5, "号码错误"},
          Case{"<root return='5' info='x'/>", 1, "before"}}) {
        SCOPED_TRACE(c.answer);
        Answer(c.answer);
        std::string error = "before";
        EXPECT_EQ(cell.SubmitMMS(m_document, "", error), c.code);
        EXPECT_EQ(error, c.error);
    }
    const std::string headers = LastHeaders();
    // The last request carried a form-encoded content type and a separate charset header.
    EXPECT_NE(headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos)
        << headers;
    EXPECT_NE(headers.find("charset: UTF-8"), std::string::npos) << headers;
}

}  // namespace
