/*
 * Prints a spreadsheet the way the import reads it. SheetReader opens --file and reads the sheet
 * named by --sheet, converted from UTF-8 to GBK. Every field comes back in GBK and is turned into
 * UTF-8 before printing.
 */
#include "cli/sheet_commands.h"

#include "common/gbk.h"
#include "sheets/sheet_reader.h"

namespace mervane::cli {

namespace {

// Converts a row field by field, keeping its order and length.
std::vector<std::string> Utf8Fields(const std::vector<std::string>& gbkFields) {
    std::vector<std::string> fields;
    fields.reserve(gbkFields.size());
    for (const auto& field : gbkFields) fields.push_back(gbk::ToUtf8(field));
    return fields;
}

// Every cell as the import reads it: the header's column names, then each data row.
int Dump(Invocation& invocation) {
    SheetReader reader;
    if (!reader.Open(std::filesystem::path(invocation.Value("--file"))))
        return invocation.Error(gbk::ToUtf8(reader.Error()));
    auto sheet = reader.ReadSheet(gbk::FromUtf8(invocation.Value("--sheet")));
    if (!sheet) return invocation.Error(gbk::ToUtf8(reader.Error()));
    invocation.PrintFields("columns", Utf8Fields(sheet->columns));
    for (const auto& row : sheet->rows) invocation.PrintFields("row", Utf8Fields(row));
    invocation.Print("count", std::to_string(sheet->rows.size()));
    return kExitDone;
}

}  // namespace

// The family holds a single command, dump, which Dump runs.
CommandFamily SheetFamily() {
    CommandSpec dump;
    dump.name = "dump";
    dump.usage = "--file F [--sheet NAME]";
    dump.options = {{"--file", true, true}, {"--sheet"}};
    dump.run = Dump;
    return {"sheet", "spreadsheet files as the program reads them", {dump}};
}

}  // namespace mervane::cli
