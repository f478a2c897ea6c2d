#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "addressbook/card_list.h"
#include "sheets/sheet.h"

namespace mervane {

// A group's cards to a spreadsheet: sheet "Sheet1", columns "编号" and the 15 column titles,
// one row per card in list order, every cell text.
class ContactExport {
public:
    struct Result {
        bool ok = false;
        std::filesystem::path file;    // the file written (".xls" added to a name without one)
        std::filesystem::path backup;  // the ".bak" copy of the old file, empty when none
        std::string error;             // GBK, when !ok
    };

    static Sheet MakeSheet(const CardList& list);
    // Writes through the sheet writer: an existing file goes to "<name>.bak" first, a failed
    // write leaves the old file in place.
    static Result Export(const CardList& list, const std::filesystem::path& file);

    // The proposed file name: "<program folder>NameCard\<group>.xls" (GBK).
    static std::string ProposedName(std::string_view programFolder, std::string_view group);
    static const char* DoneMessage();    // "导出文件成功！"
    static const char* FailedMessage();  // "导出文件失败！"
};

}  // namespace mervane
