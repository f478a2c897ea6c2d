/*
 * Drives whole sends through the main window, wired as the program wires them. SetUp builds
 * CTarvexDlg, the address book, MMS, recipients and SMS compose pages, the channels, balances,
 * send room, dialog send host and SendOrchestrator. It attaches them, initialises the window, sets
 * password and account, and opens the SMS page. Each test presses Send through IDF_SENDFILE and
 * answers the window's questions from ui.messageAnswers. It can inject events through
 * ui.duringSend or ui.duringCall while a send or one of its calls is under way. It then checks the
 * sandbox's journal of submissions, the window's messages and the unfinished send journals. With
 * 450 numbers a send goes in batches of 200, 200 and 50, so a stop or failure after the first
 * batch leaves 250 unsent.
 */
#include "messaging/send_orchestrator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_page.h"
#include "channels/provider_channels.h"
#include "messaging/account_balances.h"
#include "messaging/dialog_send_host.h"
#include "messaging/recipients_page.h"
#include "messaging/send_guards.h"
#include "messaging/send_journal.h"
#include "messaging/send_room.h"
#include "messaging/sms_compose_page.h"
#include "mms/mms_page.h"
#include "records/record.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

// The main window with the rooms of a send attached as the program attaches them, against
// every provider of the sandbox; the user "hal" sends SMS through channel 2 ("C03-acct").
class SendOrchestratorTest : public test::SendFixture {
protected:
    void SetUp() override {
        test::SendFixture::SetUp();
        // The one forbidden word the sensitive-word test relies on.
        folder.Write("Parameter/blackword.txt", "坏词\r\n");
        dlg = std::make_unique<CTarvexDlg>(ui, folder.ExecutablePath(), folder.MovieChecksum());
        book = std::make_unique<AddressBookPage>(*dlg, nullptr);
        mms = std::make_unique<MmsPage>(*dlg);
        recipients = std::make_unique<RecipientsPage>(*dlg, guards, mms.get());
        sms = std::make_unique<SmsComposePage>(*dlg, guards);
        channels = std::make_unique<ProviderChannels>(dlg->GetUi(), folder.Path());
        balances = std::make_unique<AccountBalances>(*dlg, *channels);
        room = std::make_unique<SendRoom>(*dlg, *balances);
        dlgHost = std::make_unique<DialogSendHost>(*dlg, *channels);
        // The orchestrator takes the host, balances, guards and the three pages it reads from, so
        // all of them are made first.
        orchestrator = std::make_unique<SendOrchestrator>(
            *dlg, *dlgHost, *balances, guards,
            SendOrchestrator::Pages{mms.get(), recipients.get(), sms.get()});
        // The room is made before the orchestrator exists, so its link to it is set here.
        room->SetOrchestrator(orchestrator.get());
        recipients->SetAddressBook(book.get());
        dlg->AttachRoom(RoomId::AddressBook, book.get());
        dlg->AttachRoom(RoomId::Mms, mms.get());
        dlg->AttachRoom(RoomId::Recipients, recipients.get());
        dlg->AttachRoom(RoomId::SmsCompose, sms.get());
        dlg->AttachRoom(RoomId::Send, room.get());
        dlg->System().SetChannels(channels.get());
        dlg->System().SetBalances(balances.get());
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg->OnInitDialog());
        // Settings are taken on focus loss, so each value is typed and then a FocusLost event is
        // sent.
        Setting(ctl::kSmsPassword, kPassword);
        Setting(ctl::kSmsAccount, "C03-acct");
        dlg->OnMovieCommand("IDF_SENDSMS", "");
        // Clears what start-up displayed, so each test sees only its own messages.
        ui.messages.clear();
    }
    void Setting(int id, const std::string& text) {
        dlg->Controls().InputText(id, text);
        dlg->OnControlEvent({ControlEvent::Type::FocusLost, id});
    }
    void AddNumbers(int count) {
        for (int i = 0; i < count; ++i) {
            // The base is a long long because 13800000000 does not fit in a 32-bit int; numbers
            // run 13800000000, 13800000001 and on.
            dlg->Controls().InputText(ctl::kSmsNumberEdit, std::to_string(13800000000LL + i));
            dlg->OnMovieCommand("IDF_ADDPHONE", "");
        }
    }
    void Text(const std::string& text) {
        dlg->Controls().InputText(ctl::kSmsTextEditor, text);
        // TextChanged is what makes the page take and count the new text.
        dlg->OnControlEvent({ControlEvent::Type::TextChanged, ctl::kSmsTextEditor});
    }
    // Counts, for each number, how many submissions in the sandbox journal carried it; a count
    // above 1 means a number went out twice.
    std::map<std::string, int> Delivered() const {
        std::map<std::string, int> count;
        for (const auto& submission : m_sandbox.Journal())
            for (const auto& number : submission.numbers) ++count[number];
        return count;
    }

    std::unique_ptr<CTarvexDlg> dlg;
    SendGuards guards;
    std::unique_ptr<AddressBookPage> book;
    std::unique_ptr<MmsPage> mms;
    std::unique_ptr<RecipientsPage> recipients;
    std::unique_ptr<SmsComposePage> sms;
    std::unique_ptr<ProviderChannels> channels;
    std::unique_ptr<AccountBalances> balances;
    std::unique_ptr<SendRoom> room;
    std::unique_ptr<DialogSendHost> dlgHost;
    std::unique_ptr<SendOrchestrator> orchestrator;
};

TEST_F(SendOrchestratorTest, ARegularSmsGoesOutOnceAndTheGuardAsksBeforeAnotherSend) {
    AddNumbers(3);
    Text("晚报");
    // A second Send pressed while the first one runs is dropped by the window.
    int confirmations = 0;
    // The hook fires while the send runs. The second press must neither ask again nor send, so the
    // confirmation appears once and each number is delivered once.
    ui.duringSend = [&] { dlg->OnMovieCommand("IDF_SENDFILE", ""); };
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    for (const std::string& m : ui.messages) confirmations += m == "您确定要给3个客户发送短信吗？";
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(ui.messages.back(), "短信已提交成功！");
    EXPECT_EQ(dlg->PageStatus(kPageSms), "短信已提交");
    // A successful send sets the SMS guard, so the next Send asks before repeating; answering No
    // sends nothing and the journal keeps one submission.
    EXPECT_TRUE(guards.sms);
    EXPECT_FALSE(dlg->Busy());
    EXPECT_EQ(Delivered(), (std::map<std::string, int>{
                               {"13800000000", 1}, {"13800000001", 1}, {"13800000002", 1}}));

    // Again: the guard asks, and No leaves everything as it was.
    ui.duringSend = nullptr;
    ui.messages.clear();
    ui.messageAnswers = {kIdNo};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"信息已经提交，您确定要重复发送该信息吗?"});
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
}

TEST_F(SendOrchestratorTest, RepliesThatComeDueDuringASendArePolledOnceAfterIt) {
    // 450 numbers go in three batches. The two polls that arrive mid-send are held, and one is
    // posted once the send ends.
    AddNumbers(450);
    Text("通知");
    ui.duringSend = [&] {
        dlg->OnMessage(kMsgPollReplies, 0, 0);
        dlg->OnMessage(kMsgPollReplies, 0, 0);
    };
    ui.posted.clear();
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    int polls = 0;
    for (const auto& posted : ui.posted) polls += posted.message == kMsgPollReplies;
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(ui.sendProgress.size(), 4u);  // before each of the three batches, and the end
}

TEST_F(SendOrchestratorTest, AnMmsGoesOutFromTheWindowAsTheProgramWiresIt) {
    // The host was made before the window knew its program folder, as the program makes it.
    Setting(ctl::kMmsPassword, kPassword);
    Setting(ctl::kMmsAccount, "C03-acct");
    dlg->OnMovieCommand("IDF_SENDMMS", "");
    // The frames are edited directly, so RecomputeTotals must follow to make the totals match the
    // new text.
    MMSDocument& document = mms->Document();
    document.subject = "周末快讯";
    document.frames[0].Text = "你好";
    document.frames[0].TxtFileSize = 1;
    document.frames[0].TextIsPlaceholder = 0;
    document.RecomputeTotals();
    for (int i = 0; i < 3; ++i) {
        dlg->Controls().InputText(ctl::kMmsNumberEdit, std::to_string(13900000000LL + i));
        dlg->OnMovieCommand("IDF_ADDPHONE", "");
    }
    ui.messages.clear();
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    // If the send fails, the first message is printed to show why.
    EXPECT_EQ(ui.messages.back(), "彩信已提交成功！") << ui.messages.front();
    EXPECT_EQ(Delivered().size(), 3u);
    EXPECT_TRUE(guards.mms);
}

TEST_F(SendOrchestratorTest, ChecksAndTheSensitiveWordRefuseBeforeAnythingIsSent) {
    // The checks run in order: no numbers first, then no text, then the forbidden word. None of
    // them submits anything.
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"请输入收信者电话号码!"});
    AddNumbers(1);
    ui.messages.clear();
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"请输入短信内容!"});

    Text("今天坏词很多");
    ui.messages.clear();
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"您编辑的短信有敏感文字，敬请删除，谢谢。",
                                                     "短信提交失败！"}));
    const ControlState& editor = dlg->Controls().Get(ctl::kSmsTextEditor);
    // The selection marks the forbidden word in bytes, two per Chinese character: "今天" ends at 4
    // and "坏词" ends at 8.
    EXPECT_EQ(editor.selStart, 4);
    EXPECT_EQ(editor.selEnd, 8);
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

TEST_F(SendOrchestratorTest, AFailedSendIsOfferedForContinuingAndSendsOnlyWhatWasLeft) {
    AddNumbers(450);
    Text("通知");
    sandbox::Fault fault;
    // The fault refuses after one accepted call, so the first batch of 200 goes and 250 stay
    // unsent. The failure leaves the SMS guard clear and one unfinished journal.
    fault.refusal = "6";
    fault.after = 1;
    m_sandbox.SetFault("CGdhttpSMS", fault);
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_EQ(ui.messages.back(), "短信提交失败！");
    EXPECT_FALSE(guards.sms);
    ASSERT_EQ(SendJournal::Unfinished(folder.Path()).size(), 1u);

    m_sandbox.ClearFault("CGdhttpSMS");
    ui.messages.clear();
    ui.messageAnswers = {kIdYes};
    // With the fault cleared, pressing Send first asks whether to continue the unfinished send,
    // naming its text and the 250 remaining numbers. Yes sends only those, so all 450 are
    // delivered exactly once and no journal stays unfinished.
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    // The question names the send it would continue.
    const std::string& question = ui.messages.front();
    EXPECT_EQ(question.rfind("上次的短信发送（", 0), 0u) << question;
    EXPECT_NE(question.find("，“通知”）还有250个号码未发送。\r\n继续发送未发送的号码?"),
              std::string::npos)
        << question;
    EXPECT_EQ(ui.messages.back(), "短信已提交成功！");
    const auto delivered = Delivered();
    EXPECT_EQ(delivered.size(), 450u);
    for (const auto& [number, times] : delivered) EXPECT_EQ(times, 1) << number;
    EXPECT_TRUE(SendJournal::Unfinished(folder.Path()).empty());
}

TEST_F(SendOrchestratorTest, StopEndsTheSendBetweenBatches) {
    AddNumbers(450);
    Text("通知");
    // The scripted UI presses Stop once 200 numbers are submitted. The message reports 200 sent
    // and 250 left, and the send ends as a failure with its journal kept for continuing.
    ui.stopAt = 200;
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    EXPECT_NE(std::find(ui.messages.begin(), ui.messages.end(),
                        "已停止发送：已提交200个号码，其余250个号码未发送，再次按发送可继续。"),
              ui.messages.end());
    EXPECT_EQ(ui.messages.back(), "短信提交失败！");
    EXPECT_EQ(Delivered().size(), 200u);
    EXPECT_EQ(SendJournal::Unfinished(folder.Path()).size(), 1u);
}

// A provider slow to answer each batch: the window keeps painting through the calls; a second
// Send pressed during one is dropped, and a reply poll that comes due waits for the send and
// runs once.
TEST_F(SendOrchestratorTest, CommandsAndPollsDuringABatchsCallAreDroppedOrHeld) {
    AddNumbers(450);
    Text("通知");
    sandbox::Fault slow;
    // Each call waits 200 ms, long enough for the window to run several keep-alive turns during
    // every batch.
    slow.delayMs = 200;
    m_sandbox.SetFault("CGdhttpSMS", slow);
    ui.keepAliveCalls = 0;
    ui.posted.clear();
    ui.duringCall = [&] {
        dlg->OnMovieCommand("IDF_SENDFILE", "");
        dlg->OnMessage(kMsgPollReplies, 0, 0);
    };
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    ui.duringCall = nullptr;
    // At least two keep-alive turns for each of the three batches.
    EXPECT_GE(ui.keepAliveCalls, 3 * 2);  // three batches, each waiting about four turns
    EXPECT_EQ(std::count(ui.messages.begin(), ui.messages.end(), "您确定要给450个客户发送短信吗？"),
              1);
    EXPECT_EQ(ui.messages.back(), "短信已提交成功！");
    const auto delivered = Delivered();
    EXPECT_EQ(delivered.size(), 450u);
    for (const auto& [number, times] : delivered) EXPECT_EQ(times, 1) << number;
    int polls = 0;
    for (const auto& posted : ui.posted) polls += posted.message == kMsgPollReplies;
    // As with a poll during a send, the polls pressed during calls are held and only one is posted
    // afterwards.
    EXPECT_EQ(polls, 1);
}

// Stop pressed while a batch's call waits: that batch's answer is taken and recorded, and the
// send stops before the next one.
TEST_F(SendOrchestratorTest, StopPressedDuringABatchsCallStopsBeforeTheNextBatch) {
    AddNumbers(450);
    Text("通知");
    sandbox::Fault slow;
    slow.delayMs = 200;
    m_sandbox.SetFault("CGdhttpSMS", slow);
    // Pressed once the send's busy window with its Stop button is up.
    ui.duringCall = [&] { ui.stopPressed = ui.stopPressed || !ui.sendProgress.empty(); };
    ui.messageAnswers = {kIdYes};
    dlg->OnMovieCommand("IDF_SENDFILE", "");
    ui.duringCall = nullptr;
    // Stop takes effect only after the first progress report, which comes before batch 0's call,
    // so it lands during that call. Progress is then reported once more at the stop, 200 of 450,
    // and batch 1 never reports.
    EXPECT_EQ(ui.sendProgress,
              (std::vector<std::pair<std::size_t, std::size_t>>{{0, 450}, {200, 450}}));
    EXPECT_NE(std::find(ui.messages.begin(), ui.messages.end(),
                        "已停止发送：已提交200个号码，其余250个号码未发送，再次按发送可继续。"),
              ui.messages.end());
    EXPECT_EQ(Delivered().size(), 200u);
    const auto unfinished = SendJournal::Unfinished(folder.Path());
    ASSERT_EQ(unfinished.size(), 1u);
    const auto state = SendJournal::Read(unfinished.front());
    ASSERT_TRUE(state);
    // The journal holds three batches of 200, 200 and 50. Batch 0 was accepted and its record file
    // exists in the SMS records folder, while batch 1 never started.
    ASSERT_EQ(state->batches.size(), 3u);
    EXPECT_EQ(state->batches[0].outcome, CallOutcome::Accepted);
    ASSERT_FALSE(state->batches[0].record.empty());
    EXPECT_TRUE(std::filesystem::exists(records::Folder(folder.Path(), RecordKind::Sms) /
                                        state->batches[0].record));
    EXPECT_FALSE(state->batches[1].started);
}

}  // namespace
}  // namespace mervane
