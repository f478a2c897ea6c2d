#pragma once

#include <string_view>

#include "messaging/status_report_export.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
class SendHost;

// The two exports of what came back from the providers: "IDF_STATUSREPORT" (the delivery
// reports of the SMS account on channel 13) and "IDF_SMSREPLYEXPORT" (the SMS page's reply
// list).
class ReportsRoom : public Room {
public:
    ReportsRoom(CTarvexDlg& dlg, SendHost& host) : m_dlg(dlg), m_host(host) {}

    void OnCommand(std::string_view command, std::string_view argument) override;

    void ExportStatusReports();
    void ExportReplyStatistics();

    // Tests make the bounds small.
    void SetLimits(StatusReportExport::Limits limits) { m_limits = limits; }

private:
    CTarvexDlg& m_dlg;
    SendHost& m_host;
    StatusReportExport::Limits m_limits;
};

}  // namespace mervane
