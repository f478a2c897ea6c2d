/*
 * Opens a spreadsheet by checking its first eight bytes and passes it to the matching Workbook. An
 * OLE2 file is opened by path, while ZIP and CSV files are read wholly into memory first. Open
 * resets all state, so ReadSheet works on the last file that opened successfully. ReadSheet picks
 * an index, has the book fill a grid, trims the grid, caps its cells, pads it and splits off the
 * header.
 */
#include "sheets/sheet_reader.h"

#include <algorithm>
#include <fstream>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "sheets/csv_book.h"
#include "sheets/sheet_format.h"
#include "sheets/workbook.h"
#include "sheets/xls_book.h"
#include "sheets/xlsx_book.h"

namespace mervane {

namespace {

constexpr std::size_t kMaxCells = 1u << 24;  // 65,536 rows of 256 columns

// A file shorter than count gives fewer bytes, and one that cannot be opened gives none, which
// matches no signature.
std::string FirstBytes(const std::filesystem::path& file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool RowHasText(const std::vector<std::string>& row) {
    for (const auto& cell : row)
        if (!cell.empty()) return true;
    return false;
}

}  // namespace

SheetReader::SheetReader() = default;
SheetReader::~SheetReader() = default;

bool SheetReader::Open(const std::filesystem::path& file) {
    m_book.reset();
    m_names.clear();
    m_error.clear();
    if (!files::FileExists(file) || files::DirExists(file)) {
        m_error = "file not found: " + files::GbkName(file);
        return false;
    }
    const std::string magic = FirstBytes(file, 8);
    if (magic == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        m_book = XlsBook::Open(file, m_error);
    } else {
        std::optional<std::string> bytes = files::ReadFile(file);
        if (!bytes) {
            m_error = "cannot read " + files::GbkName(file);
            return false;
        }
        if (magic.starts_with("PK\x03\x04")) {
            m_book = XlsxBook::FromBytes(std::move(*bytes), m_error);
        } else if (FormatOfName(file) == SheetFormat::Csv) {
            m_book = std::make_unique<CsvBook>(std::move(*bytes), files::GbkName(file.stem()));
        } else {
            m_error = "not a spreadsheet file: " + files::GbkName(file);
            return false;
        }
    }
    // When a factory returns no book, Open fails with whatever that factory wrote to m_error.
    if (!m_book) return false;
    m_names = m_book->SheetNames();
    return true;
}

std::optional<Sheet> SheetReader::ReadSheet(std::string_view name) {
    m_error.clear();
    if (!m_book) {
        m_error = "no workbook open";
        return std::nullopt;
    }
    std::size_t index = m_names.size();
    if (name.empty() || m_book->AnswersToAnyName()) {
        index = 0;
    } else {
        // The loop condition stops at the first match, so of two equal names the earlier one wins;
        // the pass that ignores case runs only when no exact name matched.
        for (std::size_t i = 0; i < m_names.size() && index == m_names.size(); ++i)
            if (m_names[i] == name) index = i;
        for (std::size_t i = 0; i < m_names.size() && index == m_names.size(); ++i)
            if (gbk::EqualsNoCaseAscii(m_names[i], name)) index = i;
    }
    // Also reached with an empty name when the workbook has no sheets, since index 0 is then out
    // of range.
    if (index >= m_names.size()) {
        m_error = name.empty() ? std::string("the workbook holds no sheet")
                               : "no sheet named \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    CellGrid grid;
    if (!m_book->ReadGrid(index, grid, m_error)) return std::nullopt;
    while (!grid.empty() && !RowHasText(grid.back())) grid.pop_back();

    std::size_t width = 0;
    for (const auto& row : grid) width = std::max(width, row.size());
    // The check uses the padded size: one row of 300 columns in a grid of 60,000 rows makes
    // 18,000,000 cells, over 16,777,216, so the sheet is refused.
    if (width * grid.size() > kMaxCells) {
        m_error = "sheet too large";
        return std::nullopt;
    }
    Sheet sheet;
    sheet.name = m_names[index];
    // A sheet with no text at all comes back with its name but no header and no rows.
    if (grid.empty()) return sheet;
    for (auto& row : grid) row.resize(width);
    sheet.columns = std::move(grid.front());
    sheet.rows.assign(std::make_move_iterator(grid.begin() + 1),
                      std::make_move_iterator(grid.end()));
    return sheet;
}

}  // namespace mervane
