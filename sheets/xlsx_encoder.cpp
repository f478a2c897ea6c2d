/*
 * Builds an .xlsx workbook from sheet slices with libxlsxwriter, which only writes to a named
 * file. EncodeXlsx makes a unique scratch file in the given folder, and FillWorkbook adds each
 * slice as a worksheet. workbook_close then writes the file, and its bytes are read back before
 * the scratch file is removed.
 */
#include "sheets/xlsx_encoder.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// Writes every slice into workbook; false, with error set, at the first refusal.
bool FillWorkbook(lxw_workbook* workbook, const std::vector<SheetSlice>& slices,
                  std::string& error) {
    // One text format, "@", is shared by every cell of every sheet, so values are stored and shown
    // as text.
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    for (const SheetSlice& slice : slices) {
        const std::string name = gbk::ToUtf8(slice.name);
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.c_str());
        // libxlsxwriter refuses a sheet name by returning null; the message gives the name as
        // typed, in GBK.
        if (!worksheet) {
            error = "the sheet name is not allowed in .xlsx: " + slice.name;
            return false;
        }
        auto writeRow = [&](const std::vector<std::string>& row, std::size_t r) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c].empty()) continue;
                lxw_error rc = worksheet_write_string(worksheet, static_cast<lxw_row_t>(r),
                                                      static_cast<lxw_col_t>(c),
                                                      gbk::ToUtf8(row[c]).c_str(), text);
                if (rc != LXW_NO_ERROR) {
                    error = lxw_strerror(rc);
                    return false;
                }
            }
            return true;
        };
        // Row 0 holds the sheet's column headings, and rowCount rows starting at firstRow follow
        // from row 1 on; empty cells are not written.
        if (!writeRow(slice.sheet->columns, 0)) return false;
        for (std::size_t r = 0; r < slice.rowCount; ++r)
            if (!writeRow(slice.sheet->rows[slice.firstRow + r], r + 1)) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> EncodeXlsx(const std::vector<SheetSlice>& slices,
                                      const std::filesystem::path& folder, std::string& error) {
    std::string scratch = (folder / ".sheet-xlsx-XXXXXX").string();
    // mkstemp replaces the X's and creates the file, so the name is unique. The descriptor is
    // closed because libxlsxwriter opens the file again by name.
    int fd = ::mkstemp(scratch.data());
    if (fd < 0) {
        error = "cannot create a scratch file in " + files::GbkName(folder);
        return std::nullopt;
    }
    ::close(fd);
    lxw_workbook* workbook = workbook_new(scratch.c_str());
    bool ok = workbook && FillWorkbook(workbook, slices, error);
    if (workbook) {
        lxw_error rc = workbook_close(workbook);  // frees the workbook, even after a refusal
        // An error from FillWorkbook is kept, and the close's code is reported only when nothing
        // failed before it.
        if (ok && rc != LXW_NO_ERROR) {
            error = lxw_strerror(rc);
            ok = false;
        }
    } else {
        error = "cannot start an .xlsx workbook";
    }
    std::optional<std::string> bytes;
    if (ok) {
        bytes = files::ReadFile(scratch);
        if (!bytes) error = "cannot read back the .xlsx scratch file";
    }
    ::unlink(scratch.c_str());
    return bytes;
}

}  // namespace mervane
