#include "messaging/sms_send_workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channels/channel_calls.h"
#include "channels/esapi_proxy.h"
#include "channels/received_buffer.h"
#include "messaging/send_journal.h"
#include "messaging/sms_failure_messages.h"
#include "records/record_reader.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kText = "会议改到周三下午三点";
constexpr const char* kPartly = "已经成功提交%d条短信(详情请查看发送列表记录)，其余提交失败。";

std::string Partly(int count) {
    char text[160];
    std::snprintf(text, sizeof text, kPartly, count);
    return text;
}

// The channels that send SMS, each with the provider the sandbox serves it as.
struct SmsChannel {
    int channel;
    const char* provider;
    bool givesId;  // the adapter hands back the provider's message id
};
const SmsChannel kChannels[] = {
    {1, "CImobileSMS", true},          {2, "CGdhttpSMS", true},
    {3, "CTengmediahttpSMS", true},    {4, "CMdMMS", true},
    {5, "CHongshuhttp", false},        {7, "CZhongshanghttpSMS", true},
    {8, "CBaixinhttpSMS", false},      {9, "CHezhongsizhuanghttpSMS", true},
    {10, "CHelisizhonghttpSMS", true}, {12, "CBojinkejiSMS", true},
    {13, "CQijitongxunhttpSMS", true}, {14, "CYilixiongfengSMS", true},
};

// Recipients 13900000000 + first ... with names "n<i>".
std::vector<SendEntry> Recipients(std::size_t count, std::size_t first = 0) {
    std::vector<SendEntry> entries;
    for (std::size_t i = first; i < first + count; ++i)
        entries.push_back({std::to_string(13900000000ULL + i), "n" + std::to_string(i), ""});
    return entries;
}

std::vector<std::string> NumbersOf(const std::vector<SendEntry>& entries) {
    std::vector<std::string> numbers;
    for (const SendEntry& e : entries) numbers.push_back(e.number);
    return numbers;
}

class SmsSendWorkflowTest : public test::SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
#ifdef MERVANE_EUCP_LIBRARY
        // SMS channel 0 is the SDK library in the program folder, with the account's key.
        fs::copy_file(MERVANE_EUCP_LIBRARY, folder.Path() / ESAPI_Proxy::kLibraryName);
        sdk = std::make_unique<ESAPI_Proxy>(ui, replies, folder.Path());
        ASSERT_TRUE(sdk->Loaded());
        ASSERT_EQ(sdk->SetKey(kPassword), 1);
        host = std::make_unique<test::TestSendHost>(ui, folder.Path(), sdk.get());
#endif
    }
    void TearDown() override {
        host.reset();
        sdk.reset();
        SendFixture::TearDown();
    }

    // Channel 13's provider knows the account by its service code, the name's extra field.
    void UseSmsAccount(int channel) {
        UseAccount(AccountKind::Sms, channel);
        if (channel != 13) return;
        const std::string name = "C14-" + std::string(kAccount) + "-" + kAccount;
        host->accountNames[AccountKind::Sms] = name;
        host->passwords[name] = kPassword;
    }
    SendOutcome SendText(int channel, std::vector<SendEntry> entries,
                         const std::string& time14 = "") {
        UseSmsAccount(channel);
        SmsSendWorkflow workflow(*host);
        return workflow.Send(workflow.PlanText(std::move(entries), kText, time14));
    }
    // Every number the providers took, in the order they took them.
    std::vector<std::string> Taken() const {
        std::vector<std::string> numbers;
        for (const auto& submission : m_sandbox.Journal())
            numbers.insert(numbers.end(), submission.numbers.begin(), submission.numbers.end());
        return numbers;
    }
    std::size_t JournalFiles() const {
        const fs::path dir = SendJournal::Folder(folder.Path());
        if (!fs::exists(dir)) return 0;
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }
    void Balance(const std::string& provider, long long balance) {
        m_sandbox.AddAccount(provider, {kAccount, kPassword, "", balance});
    }

    ReceivedBuffer replies;
    std::unique_ptr<ESAPI_Proxy> sdk;
};

// Each channel's provider takes the batch once, and its record holds what was sent: names with
// their empty place and without the separator, numbers, text, message id and extension.
TEST_F(SmsSendWorkflowTest, EveryChannelSubmitsOnceAndRecordsTheBatch) {
    std::vector<SmsChannel> channels(std::begin(kChannels), std::end(kChannels));
#ifdef MERVANE_EUCP_LIBRARY
    channels.insert(channels.begin(), {0, "ESAPI_Proxy", false});
#endif
    host->extensions[AccountKind::Sms] = "12";
    const std::vector<SendEntry> entries = {
        {"13900000001", "张三", ""}, {"13900000002", "", ""}, {"13900000003", "李,四", ""}};
    for (const SmsChannel& c : channels) {
        SCOPED_TRACE(c.provider);
        m_sandbox.ClearJournal();
        host->records.clear();
        const SendOutcome outcome = SendText(c.channel, entries);
        EXPECT_TRUE(outcome.Complete());
        EXPECT_EQ(outcome.summary.submitted, 3u);
        EXPECT_EQ(ui.messages, std::vector<std::string>{});

        const auto journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].provider, c.provider);
        EXPECT_EQ(Taken(), NumbersOf(entries));
        EXPECT_EQ(journal[0].text, kText);

        ASSERT_EQ(host->records.size(), 1u);
        const auto record = ReadRecord(host->records[0].file, RecordKind::Sms);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->time.size(), 19u);
        EXPECT_EQ(record->size, std::to_string(std::string(kText).size()) + "B");
        EXPECT_EQ(record->count, "3");
        EXPECT_EQ(record->names, "张三,,李，四");
        EXPECT_EQ(record->numbers, "13900000001,13900000002,13900000003");
        EXPECT_EQ(record->text, kText);
        EXPECT_EQ(record->channel, "12");
        EXPECT_EQ(record->msgid, c.givesId ? journal[0].messageId : "");
        const std::string bytes = folder.Read("SendSMSFile/" + host->records[0].fileName);
        EXPECT_EQ(bytes.find("[MSGID]") != std::string::npos, c.channel != 0);
    }
}

TEST_F(SmsSendWorkflowTest, BatchSizesFollowTheChannel) {
    struct Case {
        int channel;
        std::string text;
        std::size_t recipients;
        std::size_t size;
    };
    const std::string long140(140, 'a');  // 3 segments of 66
    const Case cases[] = {
        {0, kText, 5000, 200},   {1, kText, 5000, 200},    {2, kText, 5000, 200},
        {3, kText, 5000, 100},   {4, kText, 5000, 1000},   {5, kText, 5000, 50},
        {7, kText, 5000, 200},   {8, kText, 5000, 5000},   {8, kText, 0, 1},
        {9, kText, 5000, 2000},  {10, kText, 5000, 200},   {12, kText, 5000, 100},
        {13, kText, 5000, 1000}, {13, long140, 5000, 333}, {14, kText, 5000, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SmsSendWorkflow::BatchSize(c.channel, c.text, c.recipients), c.size)
            << c.channel << " " << c.text.size();
}

// 450 recipients: channel 5 calls its provider nine times with 50 numbers, channel 8 once.
TEST_F(SmsSendWorkflowTest, FourHundredFiftyRecipientsInTheChannelsBatches) {
    const auto entries = Recipients(450);
    const std::pair<int, std::size_t> cases[] = {{5, 9}, {8, 1}};
    for (const auto& [channel, batches] : cases) {
        SCOPED_TRACE(channel);
        m_sandbox.ClearJournal();
        host->records.clear();
        const SendOutcome outcome = SendText(channel, entries);
        EXPECT_TRUE(outcome.Complete());
        const auto journal = m_sandbox.Journal();
        ASSERT_EQ(journal.size(), batches);
        for (const auto& submission : journal) EXPECT_EQ(submission.numbers.size(), 450 / batches);
        EXPECT_EQ(Taken(), NumbersOf(entries));
        ASSERT_EQ(host->records.size(), batches);
        EXPECT_EQ(host->records.back().record.count, std::to_string(450 / batches));
    }
}

// The provider refuses the second batch: the first stays sent and recorded, the user reads the
// provider's reason and how many went out, and nothing after the refusal is tried.
TEST_F(SmsSendWorkflowTest, ARefusedSecondBatchSaysHowManyWentOut) {
    Balance("CHongshuhttp", 60);
    const SendOutcome outcome = SendText(5, Recipients(120));
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(outcome.summary.submitted, 50u);
    EXPECT_EQ(outcome.summary.failed, 50u);
    EXPECT_EQ(outcome.summary.pending, 20u);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"余额不足！", Partly(50)}));
    EXPECT_EQ(Taken(), NumbersOf(Recipients(50)));
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_EQ(host->records[0].record.count, "50");
}

// After the refusal the journal offers what never went out: resumed through the workflow's
// provider call, every number has reached the provider exactly once.
TEST_F(SmsSendWorkflowTest, ResumingARefusedSendSendsOnlyWhatWasNotSent) {
    Balance("CHongshuhttp", 60);
    const auto entries = Recipients(120);
    const SendOutcome first = SendText(5, entries);
    ASSERT_TRUE(first.started);
    ASSERT_EQ(first.summary.submitted, 50u);

    Balance("CHongshuhttp", 1000);
    SmsSendWorkflow workflow(*host);
    const auto state = SendJournal::Read(first.journal);
    ASSERT_TRUE(state);
    const auto account = host->Account(state->plan.account, AccountKind::Sms);
    ASSERT_TRUE(account);
    const SendOutcome resumed =
        SendRunner(*host).Resume(first.journal, workflow.SubmitFor(state->plan, *account));
    EXPECT_TRUE(resumed.Complete());
    EXPECT_EQ(resumed.summary.submittedNow, 70u);
    EXPECT_EQ(Taken(), NumbersOf(entries));
    ASSERT_EQ(host->records.size(), 3u);
    EXPECT_EQ(host->records[2].record.count, "20");
    EXPECT_EQ(host->records[2].record.text, kText);
}

TEST_F(SmsSendWorkflowTest, ARefusedFirstBatchShowsOnlyTheReason) {
    Balance("CGdhttpSMS", 1);
    const SendOutcome outcome = SendText(2, Recipients(3));
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"账户余额不足！"});
    EXPECT_TRUE(host->records.empty());
    EXPECT_TRUE(m_sandbox.Journal().empty());
}

// A personalised row goes out with its own text, names the contact of its number, and its
// record keeps that text; a refused row ends the send with how many rows went out.
TEST_F(SmsSendWorkflowTest, PersonalRowsCarryTheirOwnTextsUntilARefusal) {
    Balance("CGdhttpSMS", 2);
    host->contactNames["13900000002"] = "王五";
    UseAccount(AccountKind::Sms, 2);
    SmsSendWorkflow workflow(*host);
    const SendPlan plan = workflow.PlanRows({{"13900000001", "", "张三您好"},
                                             {"13900000002", "", "王五您好"},
                                             {"13900000003", "", "赵六您好"}},
                                            "");
    const SendOutcome outcome = workflow.Send(plan);
    EXPECT_FALSE(outcome.Complete());
    const auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].text, "张三您好");
    EXPECT_EQ(journal[1].text, "王五您好");
    ASSERT_EQ(host->records.size(), 2u);
    EXPECT_EQ(host->records[0].record.text, "张三您好");
    EXPECT_EQ(host->records[1].record.text, "王五您好");
    EXPECT_EQ(host->records[1].record.names, "王五");
    EXPECT_EQ(host->records[1].record.count, "1");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"账户余额不足！", Partly(2)}));
}

// Channels 6 and 11 cannot send SMS: a regular or personalised send fails before any provider
// or journal is touched, and leaves the closing message to the page.
TEST_F(SmsSendWorkflowTest, ChannelsWithoutSmsFailBeforeSending) {
    for (int channel : {6, 11}) {
        SCOPED_TRACE(channel);
        UseSmsAccount(channel);
        SmsSendWorkflow workflow(*host);
        for (const SendPlan& plan : {workflow.PlanText(Recipients(3), kText, ""),
                                     workflow.PlanRows({{"13900000001", "", "您好"}}, "")}) {
            const SendOutcome outcome = workflow.Send(plan);
            EXPECT_FALSE(outcome.started);
            EXPECT_FALSE(outcome.Complete());
            EXPECT_FALSE(outcome.error.empty());
        }
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(m_sandbox.Journal().empty());
    EXPECT_TRUE(host->records.empty());
    EXPECT_EQ(JournalFiles(), 0u);
}

TEST_F(SmsSendWorkflowTest, NothingToSendIsNoSuccess) {
    const SendOutcome outcome = SendText(2, {});
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(JournalFiles(), 0u);
}

// A scheduled send passes the time to the provider (channel 0 through the SDK's scheduled call)
// and records it; channel 1 cannot schedule, sends at once and records the time of sending.
TEST_F(SmsSendWorkflowTest, ScheduledTimeReachesProviderAndRecord) {
    std::vector<int> channels = {2};
#ifdef MERVANE_EUCP_LIBRARY
    channels.push_back(0);
#endif
    for (int channel : channels) {
        SCOPED_TRACE(channel);
        m_sandbox.ClearJournal();
        host->records.clear();
        const SendOutcome outcome = SendText(channel, Recipients(200), "20300102030405");
        EXPECT_TRUE(outcome.Complete());
        ASSERT_EQ(m_sandbox.Journal().size(), 1u);
        EXPECT_EQ(m_sandbox.Journal()[0].sendTime, "20300102030405");
        ASSERT_EQ(host->records.size(), 1u);
        EXPECT_EQ(host->records[0].record.time, "2030-01-02 03:04:05");
        EXPECT_EQ(host->records[0].record.count, "200");
    }

    host->records.clear();
    const SendOutcome outcome = SendText(1, Recipients(2), "20300102030405");
    EXPECT_TRUE(outcome.Complete());
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_NE(host->records[0].record.time.substr(0, 4), "2030");
}

// A plan that cannot go out as it stands is refused with its reason before anything is sent:
// a scheduled time on a channel that cannot schedule, an account the user does not hold.
TEST_F(SmsSendWorkflowTest, PlansThatCannotGoOutAreRefusedWithTheirReason) {
    UseAccount(AccountKind::Sms, 1);
    SmsSendWorkflow workflow(*host);
    SendPlan scheduled = workflow.PlanText(Recipients(2), kText, "");
    scheduled.time = "20300102030405";
    SendPlan foreign = workflow.PlanText(Recipients(2), kText, "");
    foreign.account = "C03-someone";
    const std::pair<SendPlan, std::string> cases[] = {
        {scheduled, "该账户的通道不支持定时发送短信！"},
        {foreign, "短信账户不存在，请检查账户设置！"},
    };
    for (const auto& [plan, message] : cases) {
        ui.messages.clear();
        const SendOutcome outcome = workflow.Send(plan);
        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(outcome.error, message);
        EXPECT_EQ(ui.messages, std::vector<std::string>{message});
    }
    EXPECT_TRUE(m_sandbox.Journal().empty());
    EXPECT_EQ(JournalFiles(), 0u);
}

// The providers' refusals reach the user with the provider's own words where the channel
// shows them.
TEST_F(SmsSendWorkflowTest, ProviderRefusalsShowTheChannelsMessage) {
    struct Case {
        int channel;
        const char* provider;
        const char* refusal;
        std::string message;
    };
    const Case cases[] = {
        {3, "CTengmediahttpSMS", "-13:余额不足", "账户余额不足！\r\n余额不足"},
        {10, "CHelisizhonghttpSMS", "-13", "内容信息含关键字:\r\n13900000000;13900000001"},
        {8, "CBaixinhttpSMS", "3", "短信内容含有敏感字符！"},
        {14, "CYilixiongfengSMS", "套餐已过期", "套餐已过期"},
        {12, "CBojinkejiSMS", "3", "短信提交失败，错误码:3"},
#ifdef MERVANE_EUCP_LIBRARY
        {0, "ESAPI_Proxy", "17", "服务器返回:发送信息失败"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        ui.messages.clear();
        m_sandbox.SetFault(c.provider, {.refusal = c.refusal});
        const SendOutcome outcome = SendText(c.channel, Recipients(2));
        m_sandbox.ClearFault(c.provider);
        EXPECT_FALSE(outcome.Complete());
        ASSERT_TRUE(outcome.summary.failure);
        EXPECT_EQ(outcome.summary.failure->outcome, CallOutcome::Refused);
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message});
    }
    EXPECT_TRUE(host->records.empty());
}

// An answer cut short follows a request the provider took: the batch is read as sent when the
// cut answer still shows it, else as unknown, but never as refused (a refused batch is offered
// for sending again).
TEST_F(SmsSendWorkflowTest, ACutAnswerIsNeverARefusal) {
    for (const SmsChannel& c : kChannels) {
        SCOPED_TRACE(c.provider);
        m_sandbox.ClearJournal();
        m_sandbox.SetFault(c.provider, {.truncated = true});
        const SendOutcome outcome = SendText(c.channel, Recipients(2));
        m_sandbox.ClearFault(c.provider);
        ASSERT_EQ(m_sandbox.Journal().size(), 1u);
        EXPECT_EQ(outcome.summary.failed, 0u);
        EXPECT_EQ(outcome.summary.submitted + outcome.summary.unknown, 2u);
        EXPECT_EQ(outcome.summary.pending, 0u);
    }
}

#ifdef MERVANE_EUCP_LIBRARY
// The SDK's 109: the wrong numbers were dropped and the others sent. The batch counts as sent,
// with its record, and the user reads the SDK's warning.
TEST_F(SmsSendWorkflowTest, SdkSendingTheOthersIsASentBatchWithAWarning) {
    m_sandbox.SetFault("ESAPI_Proxy", {.refusal = "109"});
    const SendOutcome outcome = SendText(0, Recipients(3));
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"部分手机号码不正确，已删除，其余手机号码被发送"});
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_EQ(host->records[0].record.count, "3");
}
#endif

TEST(SmsFailureMessage, EachChannelsTable) {
    struct Case {
        int channel;
        int code;
        std::string providerText;
        std::string error;
        std::string message;
    };
    const Case cases[] = {
        {0, 101, "", "", "网络故障"},
        {0, 4321, "", "", "其它错误值:4321"},
        {1, 5, "", "", "短信提交失败,错误码:5"},
        {2, -1, "", "", "网络数据传输错误！"},
        {2, 6, "不加", "", "账户余额不足！"},  // channel 2 adds no provider text
        {2, 3, "", "", "短信提交失败，错误码:3"},
        {3, -13, "余额不足", "", "账户余额不足！\r\n余额不足"},
        {3, 100, "", "", "网络错误，错误码:100"},
        {4, -22, "", "", "Ip鉴权失败！"},
        {4, -3, "", "", "网络错误，错误码:-3"},
        {4, -21, "x", "", "网络错误，错误码:-21\r\nx"},
        {5, 111, "", "", "短信内容内有敏感词！"},
        {5, 0, "", "", "网络错误，错误码:0"},
        {7, 102, "", "用户已停用", "用户已停用"},
        {8, 3, "", "", "短信内容含有敏感字符！"},
        {8, -3, "", "", "短信内容含有敏感字符！"},
        {8, -1, "", "", "账号或密码错误！"},
        {8, 0, "", "", "网络错误，错误码:0"},
        {9, -1, "", "网络错误！", "网络错误！"},
        {10, -13, "", "", "内容信息含关键字:\r\n"},
        {10, -8, "", "", "余额不足！"},
        {10, 7, "", "", "网络错误，错误码:7"},
        {12, -1, "", "", "短信提交失败，错误码:-1"},
        {12, 3, "", "", "短信提交失败，错误码:3"},
        {13, 2001, "", "", "Digest鉴权失败！"},
        {13, 9, "", "", "短信提交失败，错误码:9"},
        {14, 1001, "余额不足！", "", "余额不足！"},
        {14, 102, "", "", "短信提交失败，错误码:102"},
    };
    for (const Case& c : cases) {
        CallResult result;
        result.code = c.code;
        result.outcome = CallOutcome::Refused;
        result.providerText = c.providerText;
        result.error = c.error;
        EXPECT_EQ(SmsFailureMessage(c.channel, result), c.message) << c.channel << " " << c.code;
    }
    CallResult keyword;
    keyword.code = -13;
    keyword.failedNumbers = "13900000001;13900000002";
    EXPECT_EQ(SmsFailureMessage(10, keyword), "内容信息含关键字:\r\n13900000001;13900000002");
}

}  // namespace
}  // namespace mervane
