/*
 * Handles the dialog's two export commands. The status-report export asks for a target file,
 * confirms overwriting an existing one, runs StatusReportExport with the dialog marked busy and
 * shows the outcome in a message box. The reply-statistics export writes a workbook named after
 * the activity on the page.
 */
#include "messaging/reports_room.h"

#include <ctime>
#include <optional>

#include "common/file_names.h"
#include "common/files.h"
#include "messaging/reply_statistics_export.h"
#include "messaging/send_host.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// Today's local date as eight digits, year, month and day, for the proposed file name.
std::string Today8() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

}  // namespace

void ReportsRoom::OnCommand(std::string_view command, std::string_view) {
    if (command == "IDF_STATUSREPORT")
        ExportStatusReports();
    else if (command == "IDF_SMSREPLYEXPORT")
        ExportReplyStatistics();
}

void ReportsRoom::ExportStatusReports() {
    const std::optional<StatusReportExport::Fetch> fetch = StatusReportExport::HostFetch(m_host);
    // With no fetch from the host, the command ends before any dialog opens.
    if (!fetch) return;

    Ui& ui = m_dlg.GetUi();
    const std::optional<std::string> chosen = ui.SaveFileDialog(
        {"", StatusReportExport::kFilter, StatusReportExport::ProposedName(Today8())});
    if (!chosen) return;
    const std::filesystem::path file = files::FsPath(*chosen);
    if (files::FileExists(file)) {
        const std::string question = "文件" + *chosen + "已存在，是否覆盖？";
        if (ui.MessageBox(question, MsgButtons::YesNo, MsgIcon::Question) != kIdYes) return;
    }

    StatusReportExport exporter(m_host.ProgramFolder(), m_limits);
    // The busy box is shown only when Run calls back, and it is hidden after the BusyScope has
    // ended with the lambda.
    bool busy = false;
    const StatusReportExport::Result result = [&] {
        const CTarvexDlg::BusyScope call(m_dlg);
        return exporter.Run(file, *fetch, [&] {
            ui.ShowBusy(StatusReportExport::kReadingText);
            busy = true;
        });
    }();
    if (busy) ui.HideBusy();
    // Only the WriteFailed and Unreachable ends get the warning icon; every other end shows the
    // message without an icon.
    const bool failed = result.end == StatusReportExport::End::WriteFailed ||
                        result.end == StatusReportExport::End::Unreachable;
    ui.MessageBox(exporter.Message(result), MsgButtons::Ok,
                  failed ? MsgIcon::Warning : MsgIcon::None);
}

void ReportsRoom::ExportReplyStatistics() {
    const std::string activity = m_dlg.Controls().Text(ctl::kReplyActivityName);
    // An empty activity name ends the export without a message.
    if (activity.empty()) return;
    Ui& ui = m_dlg.GetUi();
    const std::optional<std::string> chosen = ui.SaveFileDialog(
        {"", StatusReportExport::kFilter,
         ReplyStatisticsExport::ProposedName(files::GbkName(m_dlg.ProgramFolder()), activity)});
    if (!chosen) return;
    // The reply list belongs to an interactive message type that nothing selects yet: no
    // operation fills it, so the sheet carries its header row.
    const std::vector<std::vector<std::string>> replies;
    const bool ok = ReplyStatisticsExport::Write(files::FsPath(*chosen), replies).ok;
    ui.MessageBox(ok ? ReplyStatisticsExport::kDoneMessage : ReplyStatisticsExport::kFailedMessage,
                  MsgButtons::Ok, ok ? MsgIcon::None : MsgIcon::Warning);
}

}  // namespace mervane
