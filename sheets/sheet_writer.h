#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "sheets/sheet.h"

namespace mervane {

// Writes sheets (name, header, rows of GBK texts) to one file, every cell as text. The format
// follows the file's extension (see FormatOfName); a name without an extension gets ".xls".
//
// An existing file is first copied to the same name with ".bak" in place of its extension
// (replacing an older backup); the new file is written under a temporary name beside it and
// renamed over the old one only when it is complete. So a write that fails leaves the old file
// where it was, and reports the failure: never a half-written workbook.
//
// An .xls sheet holds at most 65,535 data rows under its header (an .xlsx sheet 1,048,575):
// the rows after that go on into further sheets "NAME (2)", "NAME (3)", … each with the header
// again, so nothing is lost. A .csv file holds one table: several sheets are written one after
// the other under one header when all share it, and refused otherwise.
class SheetWriter {
public:
    static constexpr std::size_t kXlsRowsPerSheet = 65535;
    static constexpr std::size_t kXlsxRowsPerSheet = 1048575;

    enum class Backup {
        Keep,  // the old file goes to ".bak" first
        None,  // the old file is replaced without a copy
    };

    struct Result {
        bool ok = false;
        std::filesystem::path file;  // the file written (with ".xls" added where needed)
        std::string error;           // GBK, when !ok
    };

    // The name a write to file will produce: file itself, or file + ".xls" when it has no
    // extension.
    static std::filesystem::path FinalName(const std::filesystem::path& file);
    // The backup name of file: its extension replaced by ".bak".
    static std::filesystem::path BackupName(const std::filesystem::path& file);

    // Sheet names must be 1 to 31 characters, without : \ / ? * [ ], not beginning or ending
    // with an apostrophe, and distinct (ignoring ASCII case), as Excel demands.
    static Result Write(const std::filesystem::path& file, const std::vector<Sheet>& sheets,
                        Backup backup = Backup::Keep);
};

}  // namespace mervane
