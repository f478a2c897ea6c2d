/*
 * Builds the reply-statistics workbook: a proposed path under the program folder, and one sheet
 * with five fixed columns that SheetWriter writes to the chosen file.
 */
#include "messaging/reply_statistics_export.h"

namespace mervane {

namespace {
constexpr std::size_t kColumns = 5;
}

std::string ReplyStatisticsExport::ProposedName(std::string_view programFolder,
                                                std::string_view activity) {
    std::string name(programFolder);
    // A backslash is added only when the folder does not end in a separator: "C:\App" and
    // "C:\App\" both give "C:\App\InteractiveSMSFile\..."; an empty folder gives a relative path.
    if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
    name += "InteractiveSMSFile\\";
    name += activity;
    name += "_回复统计.xls";
    return name;
}

Sheet ReplyStatisticsExport::MakeSheet(const std::vector<std::vector<std::string>>& rows) {
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.columns = {"编号", "姓名", "电话号码", "回复状态", "留言"};
    sheet.rows.reserve(rows.size());
    for (const std::vector<std::string>& row : rows) {
        std::vector<std::string> cells(kColumns);
        // Each row is padded or cut to five cells: a row of 3 gets two empty cells, and cells past
        // the fifth are dropped.
        for (std::size_t i = 0; i < kColumns && i < row.size(); ++i) cells[i] = row[i];
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

SheetWriter::Result ReplyStatisticsExport::Write(
    const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows) {
    return SheetWriter::Write(file, {MakeSheet(rows)});
}

}  // namespace mervane
