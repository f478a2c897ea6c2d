#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records/record_folder.h"
#include "sheets/sheet.h"
#include "shell/controls.h"

namespace mervane {

// The record lists' rows to a spreadsheet: sheet "Sheet1", every cell text. The send list
// gives columns 0 to 8, the received list columns 0 to 7 (the file name stays behind).
class RecordExport {
public:
    static constexpr const char* kFilter = "Excel文件(*.xls)|*.xls|所有文件(*.*)|*.*||";
    static constexpr const char* kDoneMessage = "导出文件成功！";
    static constexpr const char* kFailedMessage = "导出文件失败！";

    struct Result {
        bool ok = false;
        std::filesystem::path file;  // the file written (".xls" added to a name without one)
        std::string error;           // GBK, when !ok
    };

    // Rows whose names were cut for display carry the full names and numbers of their record
    // file (its folder by the row's kind), or the cut texts when the file cannot be read.
    static Sheet SendSheet(const std::vector<ListRow>& rows,
                           const std::filesystem::path& programFolder);
    static Sheet ReceivedSheet(const std::vector<ListRow>& rows);

    // Writes through the sheet writer: an existing file goes to its ".bak" first, a failed
    // write leaves the old file in place.
    static Result Write(const std::filesystem::path& file, const Sheet& sheet);
};

}  // namespace mervane
