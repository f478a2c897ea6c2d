/*
 * Opens an Excel 97-2003 workbook with FreeXL and turns its sheets into GBK cell grids. Open first
 * checks the file's own bytes: the OLE2 directory, then a Workbook or Book stream, then that
 * stream's string table. Only after all three pass does it call freexl_open on the path. The
 * handle FreeXL returns belongs to the XlsBook, which closes it on destruction. Sheet names are
 * read once in Open, and each ReadGrid selects a sheet on that handle and reads its cells one at a
 * time.
 */
#include "sheets/xls_book.h"

#include <freexl.h>

#include "common/files.h"
#include "common/gbk.h"
#include "sheets/biff_sst_check.h"
#include "sheets/cell_text.h"
#include "sheets/ole2_reader.h"

namespace mervane {

namespace {

// Maps a FreeXL return code to a message; the three header and signature faults share one message,
// and any other code is reported with its number.
std::string FreeXlError(int code) {
    switch (code) {
        case FREEXL_FILE_NOT_FOUND:
            return "file not found";
        case FREEXL_INSUFFICIENT_MEMORY:
            return "out of memory";
        case FREEXL_INVALID_CFBF_HEADER:
        case FREEXL_CFBF_INVALID_SIGNATURE:
        case FREEXL_CFBF_INVALID_SECTOR_SIZE:
            return "not an Excel 97-2003 workbook";
        case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
            return "no workbook stream in the file";
        case FREEXL_UNSUPPORTED_CHARSET:
            return "unsupported code page";
        default:
            return "broken workbook (FreeXL error " + std::to_string(code) + ")";
    }
}

// Integers keep their digits and doubles go through NumberCellText. Text, date and time cells
// arrive from FreeXL as UTF-8 text and are turned into GBK; a null text, or any other cell type,
// gives an empty string.
std::string CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return NumberCellText(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return cell.value.text_value ? gbk::FromUtf8(cell.value.text_value) : std::string();
        default:
            return {};
    }
}

}  // namespace

std::unique_ptr<XlsBook> XlsBook::Open(const std::filesystem::path& file, std::string& error) {
    std::optional<std::string> bytes = files::ReadFile(file);
    if (!bytes) {
        error = "file not found";
        return nullptr;
    }
    // FreeXL trusts the lengths a file gives; a damaged or crafted file is refused here first.
    Ole2Reader ole(*bytes);
    if (!ole.Open()) {
        error = "broken workbook (damaged OLE2 directory)";
        return nullptr;
    }
    std::optional<std::string> stream = ole.Stream("Workbook");
    // Tried only when there is no Workbook stream.
    if (!stream) stream = ole.Stream("Book");  // Excel 5 and 95
    if (!stream) {
        error = "broken workbook (no readable workbook stream)";
        return nullptr;
    }
    if (!BiffSstIsSound(*stream)) {
        error = "broken workbook (damaged string table)";
        return nullptr;
    }
    const void* handle = nullptr;
    int rc = freexl_open(file.c_str(), &handle);
    if (rc != FREEXL_OK) {
        // A handle set on failure is still closed here, because no XlsBook owns it yet.
        if (handle) freexl_close(handle);
        error = FreeXlError(rc);
        return nullptr;
    }
    // From here the book owns the handle, so each early return below closes it through the
    // destructor.
    std::unique_ptr<XlsBook> book(new XlsBook(handle));
    unsigned int password = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK &&
        password == FREEXL_BIFF_OBFUSCATED) {
        error = "the workbook is password protected";
        return nullptr;
    }
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        error = "broken workbook: no sheet list";
        return nullptr;
    }
    // Sheet indices are passed as unsigned short, so at most 65,536 names are read even when the
    // reported count is larger.
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            error = "broken workbook: unreadable sheet name";
            return nullptr;
        }
        book->m_names.push_back(name ? gbk::FromUtf8(name) : std::string());
    }
    return book;
}

XlsBook::~XlsBook() { freexl_close(m_handle); }

bool XlsBook::ReadGrid(std::size_t index, CellGrid& grid, std::string& error) {
    grid.clear();
    // The index is checked against the names read in Open before it is narrowed to unsigned short.
    if (index >= m_names.size() ||
        freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(index)) != FREEXL_OK) {
        error = "cannot select the sheet";
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        error = "cannot read the sheet's size";
        return false;
    }
    // Every row gets one string for each column in the sheet's dimensions, empty where a cell has
    // no value; a single unreadable cell fails the whole sheet.
    grid.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        auto& cells = grid[r];
        cells.reserve(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(m_handle, r, c, &cell) != FREEXL_OK) {
                error = "unreadable cell";
                return false;
            }
            cells.push_back(CellText(cell));
        }
    }
    return true;
}

}  // namespace mervane
