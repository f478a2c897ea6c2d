/*
 * Builds the spreadsheets that the two record lists export, and writes them. Each list row becomes
 * one row of text cells, trimmed or padded to the columns before the file-name column. Send rows
 * whose names were cut for display are first filled back from their record file. SheetWriter then
 * writes the single sheet.
 */
#include "records/record_export.h"

#include "records/record_reader.h"
#include "records/record_table.h"
#include "sheets/sheet_writer.h"

namespace mervane {

namespace {

// Copies at most count cells and pads with empty strings, so a short row still fills every column;
// count 9 and a 6-cell row give 3 empty cells at the end.
std::vector<std::string> FirstCells(const ListRow& row, std::size_t count) {
    std::vector<std::string> cells(row.cells.begin(),
                                   row.cells.begin() + std::min(count, row.cells.size()));
    cells.resize(count);
    return cells;
}

}  // namespace

Sheet RecordExport::SendSheet(const std::vector<ListRow>& rows,
                              const std::filesystem::path& programFolder) {
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.columns = {"编号",     "信息类型", "接收人",  "接收手机", "接收人数", "彩信标题/短信内容",
                     "信息大小", "发送时间", "发送通道"};
    sheet.rows.reserve(rows.size());
    for (const ListRow& row : rows) {
        // The file name sits at index kSendFile, so taking kSendFile cells leaves it out of the
        // sheet; it is used below only to find the record.
        std::vector<std::string> cells = FirstCells(row, RecordTable::kSendFile);
        // The size check guards the file-name cell, which a row of no more than kSendFile cells
        // lacks; such a row keeps its cut texts.
        if (RecordTable::IsCut(cells[RecordTable::kSendNames]) &&
            row.cells.size() > RecordTable::kSendFile) {
            const RecordFolder folder(programFolder, RecordTable::KindOfSendRow(row));
            const RecordKind kind = folder.Kind();
            // A file that cannot be read, or that does not start with the kind's header, leaves
            // the cut names and numbers in place.
            if (auto record =
                    RecordReader::Read(folder.FileOf(row.cells[RecordTable::kSendFile]), kind)) {
                cells[RecordTable::kSendNames] = record->names;
                cells[RecordTable::kSendNumbers] = record->numbers;
            }
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

Sheet RecordExport::ReceivedSheet(const std::vector<ListRow>& rows) {
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.columns = {"编号",     "信息类型", "发信人",  "发送手机", "彩信标题/短信内容",
                     "信息大小", "接收时间", "接收通道"};
    sheet.rows.reserve(rows.size());
    // Received rows are not read back from their files: the cells go out exactly as the list holds
    // them.
    for (const ListRow& row : rows) sheet.rows.push_back(FirstCells(row, RecordTable::kRecvFile));
    return sheet;
}

RecordExport::Result RecordExport::Write(const std::filesystem::path& file, const Sheet& sheet) {
    const SheetWriter::Result written = SheetWriter::Write(file, {sheet});
    return {written.ok, written.file, written.error};
}

}  // namespace mervane
