/*
 * Exports the SMS provider's delivery reports into one workbook. Run first reads batches that
 * earlier exports spooled but never wrote, then makes the first fetch. It puts the spooled batches
 * into the sheets first, then loops: spool each new batch, file its reports with SendLinks, add it
 * to the sheets, and fetch the next one. The loop ends on an empty batch, a repeated batch, a
 * failed fetch or the sheet limit. The spool is removed only after the workbook is written. Add
 * fills the last sheet or opens a new one, and Message turns the Result into the text the user is
 * shown.
 */
#include "messaging/status_report_export.h"

#include <cinttypes>
#include <cstdio>

#include "channels/channel_calls.h"
#include "messaging/send_host.h"
#include "sheets/sheet_writer.h"

namespace mervane {

namespace {

// The order matches the row Add builds: running number, userCode, sourceId, content2, submitTime,
// doneTime, content1.
const std::vector<std::string> kColumns = {"编号",     "账户名称", "手机号码", "发送状态",
                                           "发送时间", "接收时间", "流水号"};

// Compares exactly the six fields a row shows, so two reports that would print identically count
// as the same.
bool SameReport(const ReportRecord& a, const ReportRecord& b) {
    return a.userCode == b.userCode && a.content1 == b.content1 && a.sourceId == b.sourceId &&
           a.submitTime == b.submitTime && a.doneTime == b.doneTime && a.content2 == b.content2;
}

// Batches match only with equal size and equal reports in the same order.
bool SameBatch(const std::vector<ReportRecord>& a, const std::vector<ReportRecord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameReport(a[i], b[i])) return false;
    return true;
}

}  // namespace

std::optional<StatusReportExport::Fetch> StatusReportExport::HostFetch(SendHost& host) {
    constexpr int kReportChannel = 13;
    const std::string name = host.AccountName(AccountKind::Sms);
    if (ParseChannelAccount(name, AccountKind::Sms).channel != kReportChannel) return std::nullopt;
    const std::optional<AdapterAccount> account = host.Account(name, AccountKind::Sms);
    if (!account) return std::nullopt;
    const ChannelCalls& calls = host.Calls();
    // calls is captured by reference, so the returned Fetch may be used only while the host's
    // ChannelCalls lives; the account is copied into the lambda.
    return [&calls, account = *account](std::vector<ReportRecord>& reports, int capacity) {
        return calls.FetchReports(account, reports, capacity);
    };
}

std::string StatusReportExport::ProposedName(const std::string& date8) {
    return "短信状态报告" + date8 + ".xls";
}

void StatusReportExport::Add(const std::vector<ReportRecord>& batch, std::vector<Sheet>& sheets,
                             bool& closed, Result& result) const {
    // A sheet is opened when there is none or the last is closed, named by count: with two sheets
    // already the new one is "Sheet3".
    if (sheets.empty() || closed) {
        Sheet sheet;
        sheet.name = "Sheet" + std::to_string(sheets.size() + 1);
        sheet.columns = kColumns;
        sheets.push_back(std::move(sheet));
        closed = false;
    }
    Sheet& sheet = sheets.back();
    for (const ReportRecord& r : batch) {
        sheet.rows.push_back({std::to_string(sheet.rows.size() + 1), r.userCode, r.sourceId,
                              r.content2, r.submitTime, r.doneTime, r.content1});
    }
    // Closing is checked only after the whole batch, so with sheetRows 60000 and batch 100, a
    // sheet at 59950 rows ends at 60050 and is then closed.
    closed = sheet.rows.size() >= m_limits.sheetRows;
    result.rows += batch.size();
    result.sheets = static_cast<int>(sheets.size());
}

StatusReportExport::Result StatusReportExport::Run(const std::filesystem::path& file,
                                                   const Fetch& fetch,
                                                   const std::function<void()>& reading) {
    Result result;
    std::vector<Sheet> sheets;
    bool closed = false;
    // Reports an earlier export fetched and never got into a workbook come first.
    const std::vector<std::vector<ReportRecord>> spooled = m_spool.Read();

    std::vector<ReportRecord> batch;
    // The first fetch happens even when spooled reports wait, so a failure here with a non-empty
    // spool still exports the spool, with stop FetchFailed.
    bool reached = fetch(batch, m_limits.batch);
    if (spooled.empty() && batch.empty()) {
        result.end = reached ? End::NothingToExport : End::Unreachable;
        return result;
    }
    if (reading) reading();
    for (const std::vector<ReportRecord>& old : spooled) Add(old, sheets, closed, result);
    // result.rows was zero before the spooled batches, so this is exactly their row count.
    result.recovered = result.rows;

    std::vector<ReportRecord> previous;
    while (!batch.empty()) {
        // A repeated batch is neither spooled nor written; on the first pass previous is empty and
        // the non-empty batch cannot match it.
        if (SameBatch(batch, previous)) {
            result.stop = Stop::RepeatedBatch;
            break;
        }
        // A spool that cannot be written still leaves the batch in memory for the workbook.
        m_spool.Append(batch);
        for (const ReportRecord& report : batch) m_links.AddReport(report);
        Add(batch, sheets, closed, result);
        previous = std::move(batch);
        batch.clear();
        // What a failing fetch still handed out is kept; the export ends after it.
        if (!reached) break;
        // The limit is checked only once the last sheet has closed: with maxSheets 65, the 65th
        // sheet closing stops the loop before another fetch.
        if (closed && result.sheets >= m_limits.maxSheets) {
            result.stop = Stop::SheetLimit;
            break;
        }
        reached = fetch(batch, m_limits.batch);
    }
    // A break for RepeatedBatch or SheetLimit leaves reached true, so those stops are not
    // overwritten here.
    if (!reached) result.stop = Stop::FetchFailed;

    const SheetWriter::Result written = SheetWriter::Write(file, sheets, SheetWriter::Backup::None);
    if (!written.ok) {
        result.end = End::WriteFailed;
        result.error = written.error;
        return result;
    }
    // Only a successful write clears the spool; on WriteFailed this run's appended batches stay
    // for the next export.
    m_spool.Remove();
    result.end = End::Written;
    result.file = written.file;
    return result;
}

std::string StatusReportExport::Message(const Result& result) const {
    char text[256];
    switch (result.end) {
        case End::NothingToExport:
            return "没有数据可导出！";
        case End::Unreachable:
            return "网络错误，未能读取状态报告！";
        case End::WriteFailed:
            std::snprintf(text, sizeof text,
                          "数据导出失败！\r\n已读取的%" PRIu64
                          "个状态报告已保存，下次导出时一并写入。",
                          result.rows);
            return text;
        case End::Written:
            break;
    }
    // Written falls out of the switch to here, and the reason the loop stopped is appended.
    std::snprintf(text, sizeof text, "已导出%" PRIu64 "个状态报告!", result.rows);
    std::string message = text;
    switch (result.stop) {
        case Stop::Complete:
            break;
        case Stop::SheetLimit:
            std::snprintf(text, sizeof text,
                          "\r\n已达到%d个工作表的上限，其余状态报告仍在平台上，请再次导出。",
                          m_limits.maxSheets);
            message += text;
            break;
        case Stop::RepeatedBatch:
            message += "\r\n平台重复返回同一批状态报告，导出已停止。";
            break;
        case Stop::FetchFailed:
            message += "\r\n读取状态报告时网络出错，导出已停止。";
            break;
    }
    return message;
}

}  // namespace mervane
