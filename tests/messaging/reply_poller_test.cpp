/*
 * Tests how replies are polled from the sandbox providers, stored as received records and filed
 * with the send they answer, both through ReplyPoller directly and through the receive room of the
 * dialog. ReplyPollTest builds on the send fixture. It adds the received-records folder, the reply
 * spool's folder and a log of every request the sandbox serves, and Requests counts entries in
 * that log. Several tests remove the records folder so that writing fails, then check that the
 * replies wait in the poller or in the spool and are stored by a later poll. ReceiveRoomTest
 * drives the same poll through the dialog's poll message and its posted follow-up messages.
 */
#include "messaging/reply_poller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "messaging/receive_room.h"
#include "messaging/reply_spool.h"
#include "messaging/send_links.h"
#include "records/record_folder.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

constexpr const char* kSmsReplies = "CHezhongsizhuanghttpSMS";  // SMS channel 9
constexpr const char* kMmsReplies = "CGdhttpSMS";               // MMS channel 2
constexpr const char* kMd = "CMdMMS";                           // channel 4, both kinds

class ReplyPollTest : public test::SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        // Both folders must exist before a poll can write records or a spool; tests that need
        // writing to fail remove RecvFolder again.
        std::filesystem::create_directories(RecvFolder());
        std::filesystem::create_directories(Spool().parent_path());
        // The logger appends under m_logMutex because Requests reads the same vector.
        m_sandbox.SetLogger([this](const std::string& line) {
            std::lock_guard lock(m_logMutex);
            m_log.push_back(line);
        });
    }

    std::filesystem::path Spool() const { return ReplySpool::InProgramFolder(folder.Path()); }
    std::filesystem::path RecvFolder() const {
        return records::Folder(folder.Path(), RecordKind::Received);
    }
    // Each reply's number is prefix followed by 10000000+i, so prefix 139 with i=0 gives
    // 13910000000 and i=1199 gives 13910001199; every reply carries channel 5501.
    void AddReplies(const std::string& provider, int count, const std::string& prefix = "139") {
        for (int i = 0; i < count; ++i)
            m_sandbox.AddReply(provider, {"", prefix + std::to_string(10000000 + i), "5501",
                                          "回复" + std::to_string(i), "20261213091500"});
    }
    // Requests the sandbox saw for a provider.
    int Requests(const std::string& provider) {
        std::lock_guard lock(m_logMutex);
        // A request is counted when its log line holds the provider's name between a space and a
        // slash.
        return static_cast<int>(std::count_if(m_log.begin(), m_log.end(), [&](const auto& line) {
            return line.find(" " + provider + "/") != std::string::npos;
        }));
    }
    std::size_t FilesInRecvFolder() const {
        // Counts the files the record folder lists, not the raw directory entries.
        return RecordFolder(folder.Path(), RecordKind::Received).FileNames().size();
    }

    std::mutex m_logMutex;
    std::vector<std::string> m_log;
};

TEST_F(ReplyPollTest, StoresTheRepliesOfBothAccountsAsRecordsInBufferOrder) {
    // UseAccount formats channel+1 as the prefix, so channel 9 becomes the account C10-acct.
    UseAccount(AccountKind::Sms, 9);
    UseAccount(AccountKind::Mms, 2);
    // Only the SMS reply's number has a contact, so the first record gets a name and the second
    // stays empty.
    host->contactNames["13900000001"] = "王五";
    m_sandbox.AddReply(kSmsReplies, {"", "13900000001", "5501", "收到，谢谢", "20261213091500"});
    m_sandbox.AddReply(kMmsReplies, {"", "13800000002", "", "好的", "20261213091601"});

    ReplyPoller poller(*host);
    const ReplyPoller::Result result = poller.Poll();

    EXPECT_EQ(result.fetches, 2);
    EXPECT_EQ(result.fetchesFailed, 0);
    ASSERT_EQ(result.stored.size(), 2u);
    const Record& first = result.stored[0].record;
    // The compact fourteen-digit timestamp comes back split with dashes, a space and colons.
    EXPECT_EQ(first.time, "2026-12-13 09:15:00");
    EXPECT_EQ(first.size, "10B");
    EXPECT_EQ(first.names, "王五");
    EXPECT_EQ(first.numbers, "13900000001");
    EXPECT_EQ(first.text, "收到，谢谢");
    EXPECT_EQ(first.channel, "5501");
    EXPECT_EQ(result.stored[1].record.numbers, "13800000002");
    EXPECT_EQ(result.stored[1].record.names, "");
    EXPECT_EQ(result.pending, 0u);
    EXPECT_EQ(FilesInRecvFolder(), 2u);
    // Every stored entry must name a file that really exists in the received folder.
    for (const RecordEntry& entry : result.stored)
        EXPECT_TRUE(std::filesystem::exists(RecvFolder() / entry.fileName)) << entry.fileName;
    // Channel 9 names the task a reply answers: the reply is filed with that send.
    const std::vector<SendLink> links = SendLinks(folder.Path()).Of("5501");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].kind, SendLink::Kind::Reply);
    EXPECT_EQ(links[0].fields, std::vector<std::string>{result.stored[0].fileName});
}

// After 850 SMS replies the poll never asks the MMS provider, so its five replies stay with the
// sandbox until the next poll.
TEST_F(ReplyPollTest, ManyRepliesOnTheSmsChannelLeaveTheMmsChannelForTheNextPoll) {
    UseAccount(AccountKind::Sms, 9);
    UseAccount(AccountKind::Mms, 2);
    AddReplies(kSmsReplies, 850);
    AddReplies(kMmsReplies, 5, "138");

    ReplyPoller poller(*host);
    EXPECT_EQ(poller.Poll().stored.size(), 850u);
    EXPECT_EQ(Requests(kMmsReplies), 0);
    EXPECT_EQ(m_sandbox.PendingReplies(kMmsReplies), 5u);  // still with the provider

    const ReplyPoller::Result next = poller.Poll();
    ASSERT_EQ(next.stored.size(), 5u);
    // The first MMS reply was added with prefix 138 and i=0, giving 13810000000.
    EXPECT_EQ(next.stored[0].record.numbers, "13810000000");
    EXPECT_EQ(FilesInRecvFolder(), 855u);
}

TEST_F(ReplyPollTest, RepliesBeyondTheBufferAreStoredByTheNextPoll) {
    UseAccount(AccountKind::Sms, 9);
    AddReplies(kSmsReplies, 1200);

    ReplyPoller poller(*host);
    const ReplyPoller::Result first = poller.Poll();
    // A poll stores at most 1000 replies. The other 200 are reported as pending even though the
    // provider has already handed out all 1200.
    EXPECT_EQ(first.stored.size(), 1000u);
    EXPECT_EQ(first.pending, 200u);
    EXPECT_EQ(m_sandbox.PendingReplies(kSmsReplies), 0u);

    const ReplyPoller::Result next = poller.Poll();
    ASSERT_EQ(next.stored.size(), 200u);
    // The held replies keep their order: i=1000 through i=1199 give 13910001000 through
    // 13910001199.
    EXPECT_EQ(next.stored.front().record.numbers, "13910001000");
    EXPECT_EQ(next.stored.back().record.numbers, "13910001199");
    EXPECT_EQ(FilesInRecvFolder(), 1200u);
}

TEST_F(ReplyPollTest, AnSmsAndAnMmsAccountOnTheMdPlatformFetchOnce) {
    // Both kinds on channel 4 produce the same account name, C05-acct, so one fetch serves both.
    UseAccount(AccountKind::Sms, 4);
    UseAccount(AccountKind::Mms, 4);
    AddReplies(kMd, 3);

    const ReplyPoller::Result result = ReplyPoller(*host).Poll();

    EXPECT_EQ(result.fetches, 1);
    EXPECT_EQ(Requests(kMd), 1);
    EXPECT_EQ(result.stored.size(), 3u);
}

TEST_F(ReplyPollTest, AReplyWhoseRecordCannotBeWrittenIsStoredByTheNextPoll) {
    UseAccount(AccountKind::Sms, 9);
    AddReplies(kSmsReplies, 2);
    // Without the folder no record can be written, so both fetched replies must be held.
    std::filesystem::remove_all(RecvFolder());

    ReplyPoller poller(*host);
    const ReplyPoller::Result failed = poller.Poll();
    EXPECT_TRUE(failed.stored.empty());
    EXPECT_EQ(failed.pending, 2u);
    EXPECT_EQ(m_sandbox.PendingReplies(kSmsReplies), 0u);  // the provider handed them out

    std::filesystem::create_directories(RecvFolder());
    // Prefix 137 marks the new reply apart from the two held ones.
    AddReplies(kSmsReplies, 1, "137");
    const ReplyPoller::Result next = poller.Poll();
    ASSERT_EQ(next.stored.size(), 3u);
    // The waiting replies first, then the new one.
    EXPECT_EQ(next.stored[0].record.numbers, "13910000000");
    EXPECT_EQ(next.stored[0].record.text, "回复0");
    EXPECT_EQ(next.stored[1].record.numbers, "13910000001");
    EXPECT_EQ(next.stored[2].record.numbers, "13710000000");
    EXPECT_EQ(next.pending, 0u);
    // Once everything is stored the poller holds nothing.
    EXPECT_TRUE(poller.Pending().empty());
}

// Each poll uses a new ReplyPoller, so held replies can only cross between runs through the spool
// file.
TEST_F(ReplyPollTest, RepliesKeptAtTheEndOfARunAreStoredByTheNextRun) {
    UseAccount(AccountKind::Sms, 9);
    // The CRLF text and channel T7 check that the spool keeps line breaks and the channel that
    // links the reply to its send.
    m_sandbox.AddReply(kSmsReplies, {"", "13900000001", "T7", "第一行\r\n第二行", "20261213091500"});
    std::filesystem::remove_all(RecvFolder());
    EXPECT_EQ(ReplyPoller(*host).Poll().pending, 1u);
    EXPECT_TRUE(std::filesystem::exists(Spool()));

    std::filesystem::create_directories(RecvFolder());
    const ReplyPoller::Result next = ReplyPoller(*host).Poll();
    ASSERT_EQ(next.stored.size(), 1u);
    EXPECT_EQ(next.stored[0].record.text, "第一行\r\n第二行");
    EXPECT_EQ(next.stored[0].record.channel, "T7");
    EXPECT_EQ(SendLinks(folder.Path()).Of("T7").size(), 1u);
    // The spool file is removed once its replies are stored.
    EXPECT_FALSE(std::filesystem::exists(Spool()));
}

TEST_F(ReplyPollTest, AFailedFetchAddsNothingAndThePollGoesOnWithTheNextProvider) {
    UseAccount(AccountKind::Sms, 9);
    UseAccount(AccountKind::Mms, 2);
    // Status 500 on the SMS provider fails only that fetch.
    m_sandbox.SetFault(kSmsReplies, {.status = 500});
    AddReplies(kMmsReplies, 1, "138");

    const ReplyPoller::Result result = ReplyPoller(*host).Poll();

    // The failed fetch still counts as a fetch.
    EXPECT_EQ(result.fetches, 2);
    EXPECT_EQ(result.fetchesFailed, 1);
    ASSERT_EQ(result.stored.size(), 1u);
    EXPECT_EQ(result.stored[0].record.numbers, "13810000000");
}

#ifdef MERVANE_EUCP_LIBRARY
TEST_F(ReplyPollTest, TheSdkChannelsRepliesComeThroughItsCallback) {
    // The library is copied under the proxy's expected name into the program folder before the
    // proxy loads it.
    std::filesystem::copy_file(MERVANE_EUCP_LIBRARY, folder.Path() / ESAPI_Proxy::kLibraryName);
    ReceivedBuffer callbackBuffer;
    // Replies from the SDK channel reach ReplyPoller through callbackBuffer, not through an HTTP
    // fetch.
    ESAPI_Proxy sdk(ui, callbackBuffer, folder.Path());
    ASSERT_TRUE(sdk.Loaded());
    ASSERT_EQ(sdk.SetKey(kPassword), 1);
    test::TestSendHost sdkHost(ui, folder.Path(), &sdk);
    sdkHost.accountNames[AccountKind::Sms] = kAccount;
    sdkHost.passwords[kAccount] = kPassword;
    m_sandbox.AddReply(sandbox::kEucpProvider, {"", "13900000001", "", "你好", "20261213091500"});

    const ReplyPoller::Result result = ReplyPoller(sdkHost).Poll();

    ASSERT_EQ(result.stored.size(), 1u);
    EXPECT_EQ(result.stored[0].record.numbers, "13900000001");
    EXPECT_EQ(result.stored[0].record.text, "你好");
    EXPECT_EQ(result.stored[0].record.time, "2026-12-13 09:15:00");
    // This channel gives no channel code, so the record's channel stays empty.
    EXPECT_EQ(result.stored[0].record.channel, "");
}
#endif

// The poll in the window: message 1226, the receive switch, the rows, the notice and the sound.
class ReceiveRoomTest : public ReplyPollTest {
protected:
    // The dialog must be initialised before the room is attached.
    void SetUp() override {
        ReplyPollTest::SetUp();
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        room = std::make_unique<ReceiveRoom>(
            dlg, *host, [this](const RecordEntry& entry) { rows.push_back(entry); });
        dlg.AttachRoom(RoomId::Receive, room.get());
        UseAccount(AccountKind::Sms, 9);
        // Messages posted during setup are dropped, so Poll runs only what its own poll posts.
        ui.posted.clear();
    }
    // Sends the poll message, then delivers each message the poll posts back to the dialog.
    void Poll() {
        dlg.OnMessage(kMsgPollReplies, 0, 0);
        ui.RunPosted([this](const test::ScriptedUi::Posted& p) {
            dlg.OnMessage(p.message, p.wParam, p.lParam);
        });
    }
    // Reads the notice's visibility and hides it, so the next check sees only what the next poll
    // shows.
    bool NoticeShown() {
        const bool shown = dlg.Controls().Visible(ctl::kPromptMsgWindow);
        dlg.Controls().Show(ctl::kPromptMsgWindow, false);
        return shown;
    }

    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    std::vector<RecordEntry> rows;
    std::unique_ptr<ReceiveRoom> room;
};

TEST_F(ReceiveRoomTest, WithReceivingSwitchedOffNoProviderIsAsked) {
    // The box is unchecked first, and the click event then makes the dialog act on the new state.
    dlg.Controls().InputCheck(ctl::kPermitRecvSms, 0);
    dlg.OnControlEvent({ControlEvent::Type::Clicked, ctl::kPermitRecvSms});
    AddReplies(kSmsReplies, 2);

    Poll();

    EXPECT_EQ(Requests(kSmsReplies), 0);
    EXPECT_EQ(m_sandbox.PendingReplies(kSmsReplies), 2u);
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(rows.empty());
}

TEST_F(ReceiveRoomTest, NoticeAndSoundAnnounceOnlyTheRepliesStored) {
    // No replies: nothing shown, nothing played.
    Poll();
    // A poll asks the provider even when nothing is waiting.
    EXPECT_EQ(Requests(kSmsReplies), 1);
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(ui.soundsPlayed.empty());

    // Replies that cannot be recorded yet are not announced.
    AddReplies(kSmsReplies, 2);
    std::filesystem::remove_all(RecvFolder());
    Poll();
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(rows.empty());

    // The next poll stores them with a new one; without a sound file nothing is played.
    std::filesystem::create_directories(RecvFolder());
    AddReplies(kSmsReplies, 1, "137");
    Poll();
    EXPECT_TRUE(NoticeShown());
    // The notice counts all three stored replies: the two held ones plus the new one.
    EXPECT_EQ(dlg.Controls().Text(ctl::kPromptMsgWindow), "提示：收到3条新短信！");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].record.numbers, "13710000000");
    EXPECT_TRUE(ui.soundsPlayed.empty());

    // Writing Parameter/msg.wav is what makes the next notice play a sound. The played path is the
    // GBK form of that file's name.
    folder.Write("Parameter/msg.wav", "RIFF");
    AddReplies(kSmsReplies, 1);
    Poll();
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(dlg.Controls().Text(ctl::kPromptMsgWindow), "提示：收到1条新短信！");
    EXPECT_EQ(ui.soundsPlayed,
              std::vector<std::string>{files::GbkName(folder.Path() / "Parameter" / "msg.wav")});
}

// A provider slow to hand out its replies: the window keeps painting through the poll, and the
// poll that comes due meanwhile runs once, after it (never inside it).
TEST_F(ReceiveRoomTest, APollOfASlowProviderKeepsTheWindowAliveAndHoldsTheNextPoll) {
    AddReplies(kSmsReplies, 2);
    sandbox::Fault slow;
    slow.delayMs = 200;
    m_sandbox.SetFault(kSmsReplies, slow);
    ui.keepAliveCalls = 0;
    // On the first keep-alive turn only, this sends two more polls and a movie command while the
    // slow fetch is still running.
    ui.duringCall = [&] {
        if (ui.keepAliveCalls != 1) return;
        dlg.OnMessage(kMsgPollReplies, 0, 0);
        dlg.OnMessage(kMsgPollReplies, 0, 0);
        dlg.OnMovieCommand("IDF_RECVINFO", "");
    };
    Poll();
    ui.duringCall = nullptr;
    EXPECT_GE(ui.keepAliveCalls, 2 * 2);  // two polls, each waiting about four turns
    // The two extra polls collapse into one run after the first, so the provider is asked twice
    // and not three times.
    EXPECT_EQ(Requests(kSmsReplies), 2);
    EXPECT_EQ(rows.size(), 2u);
    // The movie command sent during the poll does not leave the home page.
    EXPECT_EQ(dlg.CurrentPage(), kPageHome);
}

}  // namespace
}  // namespace mervane
