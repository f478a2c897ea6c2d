/*
 * Tests the status report export and the reply statistics export. Each workbook is read back
 * through python3 with xlrd, and every sheet's cells are compared as text. ReportsRoomTest
 * triggers the exports through the dialog's movie commands against the sandbox and checks the
 * messages shown, the file dialogs used and the send links written. StatusReportBoundsTest drives
 * StatusReportExport with a fetch function in place of a provider. It checks the sheet limit, the
 * stop on a repeated batch, and the spool that carries reports from a failed write into the next
 * export. ReportSpoolTest checks that awkward bytes survive a round trip through the spool.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/gbk.h"
#include "messaging/reply_statistics_export.h"
#include "messaging/report_spool.h"
#include "messaging/reports_room.h"
#include "messaging/send_links.h"
#include "messaging/status_report_export.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/messaging/send_fixture.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

// Sandbox provider whose status reports the room reads.
constexpr const char* kReports = "CQijitongxunhttpSMS";

// Every sheet of our workbook as python3-xlrd reads it (GBK): name, then the rows of cells.
struct ReadSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
};
std::optional<std::vector<ReadSheet>> ReadWithXlrd(const std::filesystem::path& file) {
    // The script joins each row's cells with 0x1f, the sheet name and its rows with 0x1e, and the
    // sheets with 0x1d, then writes the result as UTF-8. Every cell must be text for the join to
    // work, otherwise Python fails.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "out = ['\\x1e'.join([s.name] + ['\\x1f'.join(s.cell_value(r, c) for c in "
        "range(s.ncols)) for r in range(s.nrows)]) for s in b.sheets()]\n"
        "sys.stdout.buffer.write('\\x1d'.join(out).encode('utf-8'))\" '" +
        file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot open, or a nonzero exit status from the script, gives nullopt.
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    // Always returns at least one part, so empty text yields a single empty string.
    auto split = [](const std::string& text, char separator) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
             start = at + 1)
            parts.push_back(text.substr(start, at - start));
        parts.push_back(text.substr(start));
        return parts;
    };
    std::vector<ReadSheet> sheets;
    // The UTF-8 output is converted to GBK so that cells compare directly with the GBK strings the
    // code under test writes.
    for (const std::string& sheetText : split(gbk::FromUtf8(out), '\x1d')) {
        std::vector<std::string> lines = split(sheetText, '\x1e');
        // The first part is the sheet name and every later part is one row.
        ReadSheet sheet{lines[0], {}};
        for (std::size_t i = 1; i < lines.size(); ++i)
            sheet.rows.push_back(split(lines[i], '\x1f'));
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

// Header row expected on every status report sheet.
const std::vector<std::string> kHeader = {"编号",     "账户名称", "手机号码", "发送状态",
                                          "发送时间", "接收时间", "流水号"};

// The reports room in the window, against the sandbox's channel 13.
class ReportsRoomTest : public test::SendFixture {
protected:
    void SetUp() override {
        SendFixture::SetUp();
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        room = std::make_unique<ReportsRoom>(dlg, *host);
        dlg.AttachRoom(RoomId::Reports, room.get());
        // Channel 13 signs with its service code, the field after the prefix.
        host->accountNames[AccountKind::Sms] = "C14-acct-acct";
        host->passwords["C14-acct-acct"] = kPassword;
        // The out folder is created so the export can write there, and the tests pick this file
        // through the file dialog.
        target = folder.File("out/reports.xls");
        std::filesystem::create_directories(target.parent_path());
    }
    // Report i carries message id 5000+i and number 139 followed by 10000000+i. For example, i=149
    // gives 5149 and 13910000149.
    void AddReports(int count) {
        for (int i = 0; i < count; ++i)
            m_sandbox.AddReport(kReports,
                                {"", std::to_string(5000 + i), "139" + std::to_string(10000000 + i),
                                 "DELIVRD", "2612130915", "2612130916"});
    }
    // The queued answer is what the file dialog returns when the command opens it.
    void Export() {
        ui.fileAnswers.push_back(files::GbkName(target));
        dlg.OnMovieCommand("IDF_STATUSREPORT", "");
    }

    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    std::unique_ptr<ReportsRoom> room;
    std::filesystem::path target;
};

TEST_F(ReportsRoomTest, OneHundredFiftyReportsFillOneSheetNumberedFromOne) {
    AddReports(150);
    Export();

    EXPECT_EQ(ui.messages, std::vector<std::string>{"已导出150个状态报告!"});
    EXPECT_EQ(ui.busyTexts, std::vector<std::string>{"正在读取数据，请稍候..."});
    EXPECT_EQ(m_sandbox.PendingReports(kReports), 0u);
    // A successful export leaves no report spool behind.
    EXPECT_FALSE(std::filesystem::exists(ReportSpool::InProgramFolder(folder.Path())));
    const auto sheets = ReadWithXlrd(target);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 1u);
    const ReadSheet& sheet = sheets->front();
    EXPECT_EQ(sheet.name, "Sheet1");
    // 150 data rows plus the header row.
    ASSERT_EQ(sheet.rows.size(), 151u);
    EXPECT_EQ(sheet.rows[0], kHeader);
    EXPECT_EQ(sheet.rows[1],
              (std::vector<std::string>{"1", "acct", "13910000000", "DELIVRD",
                                        "2026-12-13 09:15:00", "2026-12-13 09:16:00", "5000"}));
    EXPECT_EQ(sheet.rows[150][0], "150");
    EXPECT_EQ(sheet.rows[150][6], "5149");
    // Each report is filed with the send whose message id it carries.
    const std::vector<SendLink> links = SendLinks(folder.Path()).Of("5149");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].kind, SendLink::Kind::Report);
    EXPECT_EQ(links[0].fields,
              (std::vector<std::string>{"13910000149", "DELIVRD", "2026-12-13 09:15:00",
                                        "2026-12-13 09:16:00"}));
}

TEST_F(ReportsRoomTest, NothingToExportLeavesAnExistingFileUntouched) {
    folder.Write("out/reports.xls", "old workbook");
    // Agrees to overwrite, yet with no data the old file must stay as it was.
    ui.messageAnswers.push_back(kIdYes);
    Export();

    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"文件" + files::GbkName(target) + "已存在，是否覆盖？",
                                        "没有数据可导出！"}));
    EXPECT_EQ(folder.Read("out/reports.xls"), "old workbook");
    // No busy text appears, so the export never starts reading.
    EXPECT_TRUE(ui.busyTexts.empty());
}

TEST_F(ReportsRoomTest, AnUnreachableProviderIsAnErrorAndWritesNothing) {
    AddReports(3);
    m_sandbox.SetFault(kReports, {.status = 503});
    Export();

    EXPECT_EQ(ui.messages, std::vector<std::string>{"网络错误，未能读取状态报告！"});
    // A fetch error writes no workbook at all.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A provider slow to hand out its reports: the window keeps painting through the export, and
// the export pressed again meanwhile is dropped (one file dialog, one export).
TEST_F(ReportsRoomTest, ASlowProviderKeepsTheWindowAliveAndASecondExportIsDropped) {
    AddReports(3);
    sandbox::Fault slow;
    slow.delayMs = 200;
    m_sandbox.SetFault(kReports, slow);
    ui.keepAliveCalls = 0;
    // Each keep-alive turn presses export again, and each press must be ignored while the first
    // export runs.
    ui.duringCall = [&] { dlg.OnMovieCommand("IDF_STATUSREPORT", ""); };
    ui.fileAnswers = {files::GbkName(target), files::GbkName(folder.File("out/second.xls"))};
    dlg.OnMovieCommand("IDF_STATUSREPORT", "");
    ui.duringCall = nullptr;

    EXPECT_GE(ui.keepAliveCalls, 2);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"已导出3个状态报告!"});
    // The second file answer was never taken, so only one dialog opened.
    EXPECT_EQ(ui.fileAnswers.size(), 1u);  // only the first export's dialog asked
    EXPECT_FALSE(std::filesystem::exists(folder.File("out/second.xls")));
}

TEST_F(ReportsRoomTest, AnSmsAccountOnAnotherChannelDoesNothingAtAll) {
    // Channel 9 gives C10-acct, which is not the reports channel, so the command does nothing and
    // the three reports stay with the provider.
    UseAccount(AccountKind::Sms, 9);
    AddReports(3);
    Export();

    EXPECT_EQ(ui.fileAnswers.size(), 1u);  // no file dialog
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(m_sandbox.PendingReports(kReports), 3u);
}

TEST_F(ReportsRoomTest, ReplyStatisticsOfAnEmptyListExportTheHeaderAndKeepABackup) {
    dlg.Controls().SetText(ctl::kReplyActivityName, "活动通知");
    folder.Write("out/reports.xls", "old statistics");
    ui.fileAnswers.push_back(files::GbkName(target));
    dlg.OnMovieCommand("IDF_SMSREPLYEXPORT", "");

    EXPECT_EQ(ui.messages, std::vector<std::string>{"回复统计已成功导出！"});
    // The file being replaced is kept beside the target with the .bak extension.
    EXPECT_EQ(folder.Read("out/reports.bak"), "old statistics");
    const auto sheets = ReadWithXlrd(target);
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 1u);
    EXPECT_EQ(sheets->front().name, "Sheet1");
    EXPECT_EQ(
        sheets->front().rows,
        (std::vector<std::vector<std::string>>{{"编号", "姓名", "电话号码", "回复状态", "留言"}}));
    // The proposed name joins the folder, InteractiveSMSFile and the activity name with the
    // suffix, using a backslash.
    EXPECT_EQ(ReplyStatisticsExport::ProposedName("/opt/m/", "活动通知"),
              "/opt/m/InteractiveSMSFile\\活动通知_回复统计.xls");

    // Without an activity name the command does nothing.
    dlg.Controls().SetText(ctl::kReplyActivityName, "");
    ui.fileAnswers.push_back(files::GbkName(target));
    dlg.OnMovieCommand("IDF_SMSREPLYEXPORT", "");
    // The queued answer stays unused, which shows no file dialog opened.
    EXPECT_EQ(ui.fileAnswers.size(), 1u);
}

// The export's bounds and its spool, with a provider played by a function.
class StatusReportBoundsTest : public ::testing::Test {
protected:
    // Endless distinct batches of size reports.
    StatusReportExport::Fetch Endless(int size) {
        // Each call replaces the batch with size new reports whose ids continue from next, so no
        // two batches repeat.
        return [this, size](std::vector<ReportRecord>& reports, int) {
            ++fetches;
            reports.clear();
            for (int i = 0; i < size; ++i)
                reports.push_back({"acct", std::to_string(next++), "139", "2026-12-13 09:15:00",
                                   "2026-12-13 09:16:00", "DELIVRD"});
            return true;
        };
    }
    // Creates the spool's parent folder so a failed write can spool its reports.
    void SetUp() override { std::filesystem::create_directories(Spool().parent_path()); }
    std::filesystem::path Spool() const { return ReportSpool::InProgramFolder(folder.Path()); }
    std::filesystem::path Target() const { return folder.File("out.xls"); }

    test::ProgramFolder folder;
    int fetches = 0;
    int next = 1;
};

TEST_F(StatusReportBoundsTest, StopsAtTheSheetLimitWithoutTakingAnotherBatch) {
    // Per the expectations, a sheet closes once it holds at least 5 rows, so batches of three put
    // six rows on each sheet. Sheet 2 starts at id 7, and after two full sheets no fifth batch is
    // fetched.
    StatusReportExport exporter(folder.Path(), {.batch = 3, .sheetRows = 5, .maxSheets = 2});
    const auto result = exporter.Run(Target(), Endless(3));

    EXPECT_EQ(result.end, StatusReportExport::End::Written);
    EXPECT_EQ(result.stop, StatusReportExport::Stop::SheetLimit);
    EXPECT_EQ(fetches, 4);
    EXPECT_EQ(result.rows, 12u);
    EXPECT_EQ(exporter.Message(result),
              "已导出12个状态报告!\r\n已达到2个工作表的上限，其余状态报告仍在平台上，请再次导出。");
    const auto sheets = ReadWithXlrd(Target());
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->size(), 2u);
    EXPECT_EQ((*sheets)[1].name, "Sheet2");
    ASSERT_EQ((*sheets)[1].rows.size(), 7u);
    // Row numbers start again at 1 on each sheet, while the id column keeps the report's own
    // value.
    EXPECT_EQ((*sheets)[1].rows[1][0], "1");  // numbering starts again
    EXPECT_EQ((*sheets)[1].rows[1][6], "7");
    EXPECT_EQ((*sheets)[1].rows[6][0], "6");
}

TEST_F(StatusReportBoundsTest, StopsWhenTheProviderHandsOutTheSameBatchAgain) {
    StatusReportExport exporter(folder.Path(), {});
    const std::vector<ReportRecord> same = {{"acct", "1", "139", "", "", "DELIVRD"}};
    // Returns the same one-report batch on every call.
    const auto result = exporter.Run(Target(), [&](std::vector<ReportRecord>& reports, int) {
        ++fetches;
        reports = same;
        return true;
    });

    // The second identical batch stops the export, and only the first is written.
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(result.rows, 1u);
    EXPECT_EQ(exporter.Message(result),
              "已导出1个状态报告!\r\n平台重复返回同一批状态报告，导出已停止。");
}

TEST_F(StatusReportBoundsTest, ReportsOfAFailedWriteAreWrittenByTheNextExport) {
    auto fetch = Endless(2);
    int calls = 0;
    // Calls 1 and 2 give two reports each, call 3 gives an empty batch, and call 4 fails.
    const auto twoBatches = [&](std::vector<ReportRecord>& reports, int capacity) {
        if (++calls <= 2) return fetch(reports, capacity);
        reports.clear();
        return calls != 4;  // the third call finds nothing, the fourth no provider
    };
    StatusReportExport exporter(folder.Path(), {});
    // The missing folder makes the write fail after the four reports have been read.
    const auto failed = exporter.Run(folder.File("missing/out.xls"), twoBatches);
    EXPECT_EQ(failed.end, StatusReportExport::End::WriteFailed);
    EXPECT_EQ(exporter.Message(failed),
              "数据导出失败！\r\n已读取的4个状态报告已保存，下次导出时一并写入。");
    // The spool holds the two fetched batches separately.
    EXPECT_EQ(ReportSpool(Spool()).Read().size(), 2u);

    // The provider has nothing new and then cannot be reached: the spooled reports still go out.
    const auto written = exporter.Run(Target(), twoBatches);
    EXPECT_EQ(written.end, StatusReportExport::End::Written);
    // The fourth call fails, yet the four spooled reports are still written and counted as
    // recovered.
    EXPECT_EQ(written.stop, StatusReportExport::Stop::FetchFailed);
    EXPECT_EQ(written.rows, 4u);
    EXPECT_EQ(written.recovered, 4u);
    EXPECT_FALSE(std::filesystem::exists(Spool()));
    const auto sheets = ReadWithXlrd(Target());
    ASSERT_TRUE(sheets);
    ASSERT_EQ(sheets->front().rows.size(), 5u);
    // The last row carries id 4, the last report of the second batch.
    EXPECT_EQ(sheets->front().rows[4][6], "4");
}

TEST(ReportSpoolTest, KeepsEveryByteOfAReport) {
    test::ProgramFolder folder;
    const ReportSpool spool(folder.File("spool"));
    // The fields hold a tab, backslashes, CRLF, an empty string and raw non-ASCII bytes, which the
    // spool must keep as they are.
    const ReportRecord odd{"a\tb", "c\\d", "e\r\nf", "", "\\", "状态\x95\x5c"};
    ASSERT_TRUE(spool.Append({odd}));
    ASSERT_TRUE(spool.Append({{"x", "", "", "", "", ""}}));
    // Each Append comes back as its own batch, in order.
    const auto batches = spool.Read();
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_EQ(batches[0].size(), 1u);
    const ReportRecord& back = batches[0][0];
    EXPECT_EQ(back.userCode, odd.userCode);
    EXPECT_EQ(back.content1, odd.content1);
    EXPECT_EQ(back.sourceId, odd.sourceId);
    EXPECT_EQ(back.doneTime, odd.doneTime);
    EXPECT_EQ(back.content2, odd.content2);
    EXPECT_EQ(batches[1][0].userCode, "x");
}

}  // namespace
}  // namespace mervane
