#include "messaging/mms_send_workflow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/gbk.h"
#include "messaging/send_journal.h"
#include "mms/mms_document.h"
#include "sandbox/soap_services.h"
#include "shell/working_folders.h"
#include "tests/messaging/send_fixture.h"

namespace mervane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSubject = "晨报";
constexpr const char* kScheduled = "20301231235959";

// The MMS channels, each with the provider the sandbox serves it as.
struct MmsChannel {
    int channel;
    const char* provider;
    std::size_t batchSize;
};
const MmsChannel kChannels[] = {
    {0, "CEmayMMS", 5000}, {1, "CImobileMMS", 5000}, {2, "CGdhttpSMS", 5000},
    {4, "CMdMMS", 3000},   {5, "CHongshuhttp", 100}, {6, "CCellhttp", 3000},
};

// Recipients 13900000000 + i with names "n<i>".
std::vector<SendEntry> Recipients(std::size_t count) {
    std::vector<SendEntry> entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back({std::to_string(13900000000ULL + i), "n" + std::to_string(i), ""});
    return entries;
}

void SetText(MMSFrame& frame, const std::string& text) {
    frame.Text = text;
    frame.TxtFileSize = SizeInTenthsKB(text.size());
    frame.TextIsPlaceholder = 0;
}

// A two-frame document: a picture and a text in slot 0, slot 1 empty, a text in slot 2 (the
// frame a personalised MMS fills).
class MmsSendWorkflowTest : public test::SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        ASSERT_TRUE(CreateWorkingFolders(folder.Path()));
        folder.Write("pictures/a.jpg", std::string(3000, 'J'));
        document.Reset(kSubject, 5);
        MMSFrame& first = document.frames[0];
        first.ImageFileFullName = files::GbkName(folder.File("pictures/a.jpg"));
        first.ImageFileSize = SizeInTenthsKB(3000);
        first.ImageFileWidth = 176;
        first.ImageFileHeight = 220;
        SetText(first, "第一帧");
        SetText(document.frames[2], "模板");
        document.RecomputeTotals();
    }

    // The user's MMS account on a channel; channel 5's platform wants its extra field.
    void UseMms(int channel, const std::string& bare = kAccount) {
        char prefix[16] = {};
        if (channel > 0) std::snprintf(prefix, sizeof prefix, "C%02d-", channel + 1);
        const std::string name = prefix + std::string(channel == 5 ? "yw-" : "") + bare;
        host->accountNames[AccountKind::Mms] = name;
        host->passwords[name] = kPassword;
    }
    MmsSendWorkflow Workflow() {
        MmsSendWorkflow workflow(*host);
        workflow.SetPacing({0, 0, 0, [](int) {}});
        return workflow;
    }
    // How often each number reached the provider.
    std::map<std::string, int> Reached(const std::string& provider) const {
        std::map<std::string, int> reached;
        for (const auto& submission : m_sandbox.Journal())
            if (submission.provider == provider)
                for (const auto& number : submission.numbers) ++reached[number];
        return reached;
    }
    static bool EachOnce(const std::map<std::string, int>& reached, std::size_t count) {
        if (reached.size() != count) return false;
        for (const auto& [number, times] : reached)
            if (times != 1) return false;
        return true;
    }
    // Snapshots and plan copies left on disk (the records have their own folder there).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const fs::path& dir :
             {folder.Path() / "SendMMSFile", SendJournal::Folder(folder.Path())}) {
            if (!fs::exists(dir)) continue;
            for (const auto& item : fs::directory_iterator(dir)) {
                const std::string name = item.path().filename().string();
                if (item.is_directory() && name != "SendMMSFile") left.push_back(name);
            }
        }
        return left;
    }
    void Balance(const std::string& provider, const std::string& name, long long balance) {
        m_sandbox.AddAccount(provider, {name, kPassword, "", balance});
    }

    MMSDocument document;
};

// Every channel takes the list in its batches; each number reaches the provider once, each
// accepted batch leaves its record, and no snapshot or plan copy stays behind.
TEST_F(MmsSendWorkflowTest, EveryChannelSendsTheListAndRecordsEachBatch) {
    host->extensions[AccountKind::Mms] = "12";
    for (const MmsChannel& c : kChannels) {
        SCOPED_TRACE(c.provider);
        UseMms(c.channel);
        host->records.clear();
        std::vector<SendEntry> entries = Recipients(c.channel == 5 ? 250 : 3);
        entries[1].name = "张,三";
        entries[2].name = "";
        MmsSendWorkflow workflow = Workflow();
        const auto plan = workflow.PlanList(document, entries, kScheduled, 0);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->batchSize, c.batchSize);
        const SendOutcome outcome = workflow.Send(*plan);
        EXPECT_TRUE(outcome.Complete());
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
        EXPECT_TRUE(EachOnce(Reached(c.provider), entries.size()));
        for (const auto& submission : m_sandbox.Journal())
            if (submission.provider == c.provider) {
                EXPECT_EQ(submission.text, kSubject);
            }

        const std::size_t batches = c.channel == 5 ? 3 : 1;
        ASSERT_EQ(host->records.size(), batches);
        const Record& first = host->records.front().record;
        EXPECT_EQ(first.count, c.channel == 5 ? "100" : "3");
        EXPECT_EQ(first.numbers.substr(0, 24), "13900000000,13900000001,");
        EXPECT_EQ(first.names.substr(0, 10), "n0,张，三,");
        EXPECT_EQ(first.text, kSubject);
        EXPECT_EQ(first.size, "4K");
        EXPECT_EQ(first.channel, "12");
        // Channel 0's records carry no message id, and the minute the platform was given.
        if (c.channel == 0) {
            EXPECT_EQ(first.msgid, "");
            EXPECT_EQ(first.time, "2030-12-31 23:59:00");
        } else {
            EXPECT_NE(first.time.substr(0, 4), "2030");
        }
        if (c.channel == 1 || c.channel == 2 || c.channel == 4 || c.channel == 5) {
            EXPECT_FALSE(first.msgid.empty());
        }
        EXPECT_TRUE(Leftovers().empty());
        m_sandbox.ClearJournal();
    }
    // The platform of channel 0 is given the minute.
    UseMms(0);
    MmsSendWorkflow workflow = Workflow();
    ASSERT_TRUE(
        workflow.Send(*workflow.PlanList(document, Recipients(1), kScheduled, 1)).Complete());
    ASSERT_EQ(m_sandbox.Journal().size(), 1u);
    EXPECT_EQ(m_sandbox.Journal()[0].sendTime, "203012312359");
}

// A snapshot left by a crash keeps its name; the batches' snapshots take others.
TEST_F(MmsSendWorkflowTest, TwelveThousandOnChannelZeroGoInThreeSubmissions) {
    folder.Write("SendMMSFile/SendMMSFile-1/SendMMSFile-1.ini", "left");
    UseMms(0);
    MmsSendWorkflow workflow = Workflow();
    const auto plan = workflow.PlanList(document, Recipients(12000), "", 0);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(workflow.Send(*plan).Complete());
    const auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].numbers.size(), 5000u);
    EXPECT_EQ(journal[1].numbers.size(), 5000u);
    EXPECT_EQ(journal[2].numbers.size(), 2000u);
    EXPECT_TRUE(EachOnce(Reached("CEmayMMS"), 12000));
    ASSERT_EQ(host->records.size(), 3u);
    EXPECT_EQ(host->records[2].record.count, "2000");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"SendMMSFile-1"});
    EXPECT_EQ(folder.Read("SendMMSFile/SendMMSFile-1/SendMMSFile-1.ini"), "left");
}

// A refusal in the second of three batches says how many went out and keeps the first batch's
// record; resumed with money on the account, only the rest goes out.
TEST_F(MmsSendWorkflowTest, FailureInTheSecondBatchSaysHowManyWentOutAndResumes) {
    Balance("CEmayMMS", "short", 7000);
    UseMms(0, "short");
    MmsSendWorkflow workflow = Workflow();
    const auto plan = workflow.PlanList(document, Recipients(12000), "", 0);
    ASSERT_TRUE(plan);
    const SendOutcome outcome = workflow.Send(*plan);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(outcome.summary.submitted, 5000u);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{"已经成功提交5000条彩信(详情请查看发送列表记录)，其余提交"
                                       "失败(错误代码:7)。"});
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_EQ(host->records[0].record.count, "5000");
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
    // The snapshot is gone; the plan's copy stays for the rest.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"MmsPlan-1"});

    Balance("CEmayMMS", "short", 100000);
    ui.messages.clear();
    const SendOutcome resumed = workflow.Resume(outcome.journal);
    EXPECT_TRUE(resumed.Complete());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(EachOnce(Reached("CEmayMMS"), 12000));
    EXPECT_EQ(host->records.size(), 3u);
    EXPECT_TRUE(Leftovers().empty());
}

// With no batch through, each channel shows its own report, and nothing is recorded.
TEST_F(MmsSendWorkflowTest, NoBatchThroughShowsTheChannelsReport) {
    const std::pair<int, std::string> cases[] = {
        {0, "彩信提交失败，失败原因请查看日志！"},
        {1, "装载文件错！"},  // the platform's state 1 is read from the code table
        {2, "用户名或密码错误"},
        {4, "帐号/密码不正确！"},
        {5, "用户名或者密码错误！"},
        {6, "用户名或密码错误"},
    };
    for (const auto& [channel, report] : cases) {
        SCOPED_TRACE(channel);
        UseMms(channel);
        host->passwords[host->accountNames[AccountKind::Mms]] = "wrong";
        ui.messages.clear();
        MmsSendWorkflow workflow = Workflow();
        const SendOutcome outcome =
            workflow.Send(*workflow.PlanList(document, Recipients(2), "", 0));
        EXPECT_FALSE(outcome.Complete());
        EXPECT_EQ(ui.messages, std::vector<std::string>{report});
        EXPECT_TRUE(host->records.empty());
        EXPECT_TRUE(m_sandbox.Journal().empty());
    }
}

// Channel 5 uploads once and delivers in hundreds; a delivery refused half-way reports what
// was delivered, and the deliveries that went out keep their records.
TEST_F(MmsSendWorkflowTest, HongshuUploadsOnceAndRecordsWhatItDelivered) {
    UseMms(5);
    MmsSendWorkflow workflow = Workflow();
    ASSERT_TRUE(workflow.Send(*workflow.PlanList(document, Recipients(250), "", 0)).Complete());
    auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[2].numbers.size(), 50u);
    EXPECT_EQ(journal[0].messageId, journal[1].messageId);
    EXPECT_EQ(journal[0].messageId, journal[2].messageId);
    ASSERT_EQ(host->records.size(), 3u);
    EXPECT_EQ(host->records[0].record.msgid, journal[0].messageId);

    m_sandbox.ClearJournal();
    host->records.clear();
    Balance("CHongshuhttp", "short", 150);
    UseMms(5, "short");
    const SendOutcome outcome = workflow.Send(*workflow.PlanList(document, Recipients(250), "", 0));
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"网络错误，实际提交:100条彩信！", "余额不足！"}));
    ASSERT_EQ(host->records.size(), 1u);
    EXPECT_EQ(host->records[0].record.count, "100");
    EXPECT_TRUE(EachOnce(Reached("CHongshuhttp"), 100));

    // Resumed, the rest goes out against a new upload.
    Balance("CHongshuhttp", "short", 1000);
    ui.messages.clear();
    EXPECT_TRUE(workflow.Resume(outcome.journal).Complete());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(EachOnce(Reached("CHongshuhttp"), 250));
    journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_NE(journal[0].messageId, journal[1].messageId);
    EXPECT_EQ(journal[1].messageId, journal[2].messageId);
    EXPECT_EQ(host->records.size(), 3u);
    EXPECT_TRUE(Leftovers().empty());
}

// A part that cannot be copied stops the send before anything reaches a provider: when the
// plan is made, or when a batch's snapshot is made from the plan's copy.
TEST_F(MmsSendWorkflowTest, MissingPartsFailBeforeAnySubmission) {
    UseMms(0);
    MmsSendWorkflow workflow = Workflow();
    MMSDocument missing = document;
    missing.frames[0].ImageFileFullName = files::GbkName(folder.File("pictures/gone.jpg"));
    EXPECT_FALSE(workflow.PlanList(missing, Recipients(2), "", 0));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"装载文件错！"});
    EXPECT_TRUE(Leftovers().empty());

    ui.messages.clear();
    const auto plan = workflow.PlanList(document, Recipients(2), "", 0);
    ASSERT_TRUE(plan);
    const fs::path copy = files::FsPath(plan->document).parent_path();
    for (const auto& item : fs::directory_iterator(copy))
        if (item.path().extension() == ".jpg") fs::remove(item.path());
    EXPECT_FALSE(workflow.Send(*plan).Complete());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"装载文件错！"});
    EXPECT_TRUE(m_sandbox.Journal().empty());
    EXPECT_TRUE(host->records.empty());
}

// Each personalised row goes out with its own text in the personalised frame of a copy; the
// caller's document keeps its text. The first refusal stops the rows with one message.
TEST_F(MmsSendWorkflowTest, PersonalRowsCarryTheirTextsAndStopAtTheFirstFailure) {
    UseMms(1);
    host->contactNames["13900000001"] = "乙";
    const std::vector<SendEntry> rows = {{"13900000000", "", "甲先生您好"},
                                         {"13900000001", "", "乙女士您好"},
                                         {"13900000002", "", "丙先生您好"}};
    MmsSendWorkflow workflow = Workflow();
    const auto plan = workflow.PlanRows(document, 2, rows, "", 0);
    ASSERT_TRUE(plan);
    ASSERT_TRUE(workflow.Send(*plan).Complete());
    EXPECT_EQ(document.frames[2].Text, "模板");
    const auto journal = m_sandbox.Journal();
    ASSERT_EQ(journal.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(journal[i].numbers, std::vector<std::string>{rows[i].number});
        const std::string package =
            m_sandbox.Setting(sandbox::kSoapImobileMms, "Package:" + journal[i].messageId);
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const bool found = package.find(rows[j].text) != std::string::npos ||
                               package.find(gbk::ToUtf8(rows[j].text)) != std::string::npos;
            EXPECT_EQ(found, i == j) << i << " " << j;
        }
        EXPECT_NE(package.find("第一帧"), std::string::npos);
    }
    ASSERT_EQ(host->records.size(), 3u);
    EXPECT_EQ(host->records[1].record.names, "乙");
    EXPECT_EQ(host->records[1].record.count, "1");

    // One row's worth of money: the second row is refused, the third never tried.
    m_sandbox.ClearJournal();
    host->records.clear();
    Balance(sandbox::kSoapImobileMms, "short", 1);
    UseMms(1, "short");
    EXPECT_FALSE(workflow.Send(*workflow.PlanRows(document, 2, rows, "", 0)).Complete());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"已经成功提交1条彩信(详情请查看发送列表记录)，"
                                                    "其余提交失败(错误代码:3)。"});
    EXPECT_EQ(m_sandbox.Journal().size(), 1u);
    EXPECT_EQ(host->records.size(), 1u);

    // Nothing through: the row's own message, once.
    ui.messages.clear();
    Balance(sandbox::kSoapEmay, "empty", 0);
    UseMms(0, "empty");
    EXPECT_FALSE(workflow.Send(*workflow.PlanRows(document, 2, rows, "", 0)).Complete());
    EXPECT_EQ(ui.messages, std::vector<std::string>{"彩信提交失败!失败原因请查看日志。"});
}

// Personalised MMS goes only through channels 0 and 1, and a channel without MMS takes no
// list: both are refused before a copy is written or anything is sent.
TEST_F(MmsSendWorkflowTest, ChannelsThatCannotTakeTheSendAreRefusedFirst) {
    const std::vector<SendEntry> rows = {{"13900000000", "", "甲"}};
    for (int channel : {2, 4, 5, 6}) {
        UseMms(channel);
        EXPECT_FALSE(Workflow().PlanRows(document, 2, rows, "", 0)) << channel;
    }
    UseMms(3);
    EXPECT_FALSE(Workflow().PlanList(document, Recipients(2), "", 0));
    UseMms(0);
    EXPECT_FALSE(Workflow().PlanList(document, {}, "", 0));
    EXPECT_TRUE(m_sandbox.Journal().empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Leftovers().empty());
}

TEST(MmsBalanceCheckTest, ChoosesOrRefusesTheChannel) {
    struct Case {
        std::int64_t count;
        int sendChannel;
        std::int64_t gateway, pointCard;
        bool allowed;
        int settled;
        const char* refusal;
    };
    const Case cases[] = {
        {10, -1, 10, 10, true, 0, ""},  // a tie goes to the gateway
        {11, -1, 10, 11, true, 1, ""},
        {12, -1, 10, 11, false, -1, "您的帐户余额不足！"},
        {12, 7, 12, 0, true, 0, ""},  // any other value chooses like -1
        {10, 0, 10, 0, true, 0, ""},
        {11, 0, 10, 100, false, 0, "您网关账户余额不足!您的网关余额为10条，您此次发送量为11条"},
        {11, 1, 100, 10, false, 1, "您点卡帐户余额不足!您的点卡余额为10条，您此次发送量为11条"},
        {1, 0, -5, 0, false, 0, "您网关账户余额不足!您的网关余额为-5条，您此次发送量为1条"},
        // Compared in 64 bits; shown with the low 32 bits.
        {5, 0, 0x100000002LL, 0, true, 0, ""},
        {0x100000003LL, 0, 0x100000002LL, 0, false, 0,
         "您网关账户余额不足!您的网关余额为2条，您此次发送量为3条"},
    };
    for (const Case& c : cases) {
        const auto check =
            MmsSendWorkflow::CheckMMSBalance(c.count, c.sendChannel, c.gateway, c.pointCard);
        EXPECT_EQ(check.allowed, c.allowed) << c.count << " " << c.sendChannel;
        if (c.allowed) {
            EXPECT_EQ(check.sendChannel, c.settled) << c.count;
        }
        EXPECT_EQ(check.refusal, c.refusal) << c.count;
    }
}

}  // namespace
}  // namespace mervane
