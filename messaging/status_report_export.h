#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "channels/report_record.h"
#include "messaging/report_spool.h"
#include "messaging/send_links.h"
#include "sheets/sheet.h"

namespace mervane {

class SendHost;

// The delivery reports of the SMS provider into one workbook: batch after batch as the provider
// hands them out, sheets "Sheet1", "Sheet2", … with the seven text columns and a running number
// per sheet. A sheet is closed after the batch that brought it to its row limit.
//
// Every batch is spooled before the next one is fetched, and the workbook is written under a
// temporary name and renamed over the chosen file only when complete, so neither a failed
// write nor a crash loses reports the provider no longer holds: the next export writes them
// first. The export stops at a bound (the sheet limit, or a provider that hands out the same
// batch again) and says so. Each report is also filed with the send it reports on (SendLinks).
class StatusReportExport {
public:
    static constexpr const char* kFilter = "Excel文件(*.xls)|*.xls|所有文件(*.*)|*.*||";
    static constexpr const char* kReadingText = "正在读取数据，请稍候...";

    struct Limits {
        int batch = 100;                // reports asked for per fetch
        std::size_t sheetRows = 60000;  // a sheet closes after the batch that reaches this
        int maxSheets = 65;
    };
    // Fills reports with the provider's next batch (at most capacity); false when the provider
    // was not reached or did not answer.
    using Fetch = std::function<bool(std::vector<ReportRecord>& reports, int capacity)>;

    enum class End {
        Written,          // the workbook holds rows
        NothingToExport,  // the provider had no reports, and no spooled ones were waiting
        Unreachable,      // the first fetch failed, and no spooled ones were waiting
        WriteFailed,      // the workbook could not be written; the reports stay spooled
    };
    enum class Stop {
        Complete,       // a fetch brought no reports
        SheetLimit,     // the last sheet allowed is full; the rest stays with the provider
        RepeatedBatch,  // the provider handed out the batch before again
        FetchFailed,    // a later fetch failed; what came before is written
    };

    struct Result {
        End end = End::NothingToExport;
        Stop stop = Stop::Complete;
        std::uint64_t rows = 0;  // rows written (or spooled, when the write failed)
        int sheets = 0;
        std::uint64_t recovered = 0;  // of the rows, those spooled by an earlier export
        std::filesystem::path file;   // the workbook written
        std::string error;            // GBK, when the write failed
    };

    // The spool and the send links of the program folder.
    StatusReportExport(const std::filesystem::path& programFolder, Limits limits)
        : m_spool(ReportSpool::InProgramFolder(programFolder)),
          m_links(programFolder),
          m_limits(limits) {}

    // The provider's fetch for the host's SMS account, when that account is on channel 13 (the
    // one provider that hands out delivery reports); nullopt otherwise.
    static std::optional<Fetch> HostFetch(SendHost& host);

    // "短信状态报告YYYYMMDD.xls" for the date given as eight digits.
    static std::string ProposedName(const std::string& date8);

    // Exports into file (an existing file is replaced without a copy once the new workbook is
    // complete). reading is called once it is clear that there is something to export.
    Result Run(const std::filesystem::path& file, const Fetch& fetch,
               const std::function<void()>& reading = {});

    // The message box text for an outcome (GBK).
    std::string Message(const Result& result) const;

private:
    void Add(const std::vector<ReportRecord>& batch, std::vector<Sheet>& sheets, bool& closed,
             Result& result) const;

    ReportSpool m_spool;
    SendLinks m_links;
    Limits m_limits;
};

}  // namespace mervane
