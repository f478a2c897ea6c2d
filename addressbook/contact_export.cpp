/*
 * Builds a one-sheet workbook from a card list, with a leading ordinal column followed by the card
 * fields. It hands the workbook to the sheet writer and reports the written file, plus the backup
 * name when the target existed beforehand.
 */
#include "addressbook/contact_export.h"

#include "common/files.h"
#include "sheets/sheet_writer.h"

namespace mervane {

Sheet ContactExport::MakeSheet(const CardList& list) {
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.columns.push_back("编号");
    for (const char* title : kCardFieldTitles) sheet.columns.push_back(title);
    sheet.rows.reserve(list.Size());
    for (const CardRow& row : list.Rows()) {
        std::vector<std::string> cells;
        cells.reserve(kCardFields + 1);
        cells.push_back(std::to_string(row.ordinal));
        for (const std::string& field : row.card.fields) cells.push_back(field);
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

ContactExport::Result ContactExport::Export(const CardList& list,
                                            const std::filesystem::path& file) {
    const std::filesystem::path finalName = SheetWriter::FinalName(file);
    // Checked before writing: afterwards the final name exists either way and cannot tell whether
    // a backup was made.
    const bool existed = files::FileExists(finalName);
    const SheetWriter::Result written = SheetWriter::Write(file, {MakeSheet(list)});
    Result result;
    result.ok = written.ok;
    result.file = written.file;
    result.error = written.error;
    if (written.ok && existed) result.backup = SheetWriter::BackupName(finalName);
    return result;
}

std::string ContactExport::ProposedName(std::string_view programFolder, std::string_view group) {
    std::string name(programFolder);
    // A separator is added only when the folder lacks one, so "App" and "App\" both give
    // "App\NameCard\g.xls"; an empty folder yields a relative name.
    if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
    name += "NameCard\\";
    name += group;
    name += ".xls";
    return name;
}

const char* ContactExport::DoneMessage() { return "导出文件成功！"; }
const char* ContactExport::FailedMessage() { return "导出文件失败！"; }

}  // namespace mervane
