#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "channels/report_record.h"

namespace mervane {

// The delivery reports an export has fetched and not yet put into a workbook. The provider
// hands each report out once, so every batch is on disk (appended and flushed) before the next
// is asked for; an export that could not write its workbook, or a crash, leaves them here for
// the next export. One line per report, six tab-separated fields (tab, CR, LF and backslash
// escaped), and an empty line after each batch.
class ReportSpool {
public:
    explicit ReportSpool(std::filesystem::path file) : m_file(std::move(file)) {}

    // The spool of a program folder.
    static std::filesystem::path InProgramFolder(const std::filesystem::path& programFolder);

    const std::filesystem::path& File() const { return m_file; }
    // The batches in the order they were spooled; none when there is no spool. Lines cut short
    // by a crash are passed over.
    std::vector<std::vector<ReportRecord>> Read() const;
    // True once the batch is on the disk.
    bool Append(const std::vector<ReportRecord>& batch) const;
    // True when no spool is left.
    bool Remove() const;

    static std::string Line(const ReportRecord& report);
    // False for a line that does not hold six fields.
    static bool Parse(std::string_view line, ReportRecord& report);

private:
    std::filesystem::path m_file;
};

}  // namespace mervane
