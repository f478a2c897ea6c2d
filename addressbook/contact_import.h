#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "addressbook/card_list.h"
#include "sheets/sheet.h"

namespace mervane {

// Contacts from a spreadsheet (sheet "Sheet1", first row the column names 姓名, 手机, …) into the
// current group's card list. Imported cards are in the list only until the group is saved.
class ContactImport {
public:
    enum class Outcome {
        Done,        // rows read (added may still be 0: then no message is shown)
        ReadFailed,  // "导入文件失败！": the file is not a workbook or has no sheet "Sheet1"
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        std::size_t added = 0;
        std::size_t skipped = 0;  // records not added (no number, filtered out, already there)
        std::string error;        // the reader's reason (GBK) on ReadFailed, for logs
    };

    // Plain: every record with a number. Filtered: only valid numbers not yet in the list
    // (a record whose number is there names a card still called "未命名"). Values are trimmed,
    // lose a trailing ".0", are cut to their kept length; the mobile number keeps its digits
    // only (blanks and '-' dropped); apostrophes, line breaks and tabs are cleaned. Carrier and
    // region are derived. When the list carries scan results the row check runs on the added
    // rows.
    static Result ImportSheet(const Sheet& sheet, bool filtered, CardList& list,
                              const RegionOfNumberFn& region);
    // Reads the file's "Sheet1" and imports it. ReadFailed leaves the list unchanged.
    static Result ImportFile(const std::filesystem::path& file, bool filtered, CardList& list,
                             const RegionOfNumberFn& region);

    // "成功导入%d个号码" (GBK).
    static std::string AddedMessage(std::size_t added);
    static const char* ReadFailedMessage();  // "导入文件失败！"
};

}  // namespace mervane
