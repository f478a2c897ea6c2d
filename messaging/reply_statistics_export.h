#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sheets/sheet.h"
#include "sheets/sheet_writer.h"

namespace mervane {

// The reply list of the SMS page to a workbook: sheet "Sheet1" with the list's columns 0 to 4,
// every cell text. An existing file goes to its ".bak" first; a failed write leaves it in place.
class ReplyStatisticsExport {
public:
    static constexpr const char* kDoneMessage = "回复统计已成功导出！";
    static constexpr const char* kFailedMessage = "文件导出失败！";

    // "<program folder>InteractiveSMSFile\<activity>_回复统计.xls" (GBK).
    static std::string ProposedName(std::string_view programFolder, std::string_view activity);
    static Sheet MakeSheet(const std::vector<std::vector<std::string>>& rows);
    static SheetWriter::Result Write(const std::filesystem::path& file,
                                     const std::vector<std::vector<std::string>>& rows);
};

}  // namespace mervane
