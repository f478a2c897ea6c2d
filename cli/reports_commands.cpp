/*
 * Exports the delivery status reports of the user's SMS account into a workbook. Export opens the
 * account and asks StatusReportExport for a fetch through the console host, refusing when the
 * account's channel offers none. Otherwise it runs the exporter on the --file path and prints the
 * row and sheet counts, whatever the outcome.
 */
#include "cli/reports_commands.h"

#include "cli/account_context.h"
#include "cli/console_send_host.h"
#include "common/gbk.h"
#include "messaging/status_report_export.h"

namespace mervane::cli {

namespace {

int Export(Invocation& invocation) {
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    const auto fetch = StatusReportExport::HostFetch(host);
    if (!fetch) return invocation.Error("the SMS account's channel keeps no status reports");
    // The workbook's format follows the name's extension (none: .xls), as every export's does.
    StatusReportExport exporter(invocation.Home(), {});
    const StatusReportExport::Result result =
        exporter.Run(std::filesystem::path(invocation.Value("--file")), *fetch);
    invocation.Print("exported", std::to_string(result.rows));
    invocation.Print("sheets", std::to_string(result.sheets));
    const std::string message = exporter.Message(result);
    if (!message.empty()) invocation.Message(gbk::ToUtf8(message));
    // Only a written workbook counts as done. Any other end exits with kExitRefused, after the
    // counts and the exporter's message have been printed.
    return result.end == StatusReportExport::End::Written ? kExitDone : kExitRefused;
}

}  // namespace

CommandFamily ReportsFamily() {
    CommandSpec exportReports;
    exportReports.name = "export";
    exportReports.usage = "--file F";
    exportReports.options = {{"--file", true, true}};
    exportReports.run = Export;
    return {"reports", "delivery status reports into an .xls workbook", {exportReports}};
}

}  // namespace mervane::cli
