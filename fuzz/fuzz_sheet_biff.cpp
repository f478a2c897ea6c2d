// Our .xls writer on cells of any content: the BIFF8 stream in its OLE2 file, read back by
// FreeXL, gives every cell back. The first two bytes of an input choose the length of a leading
// filler cell (none for three inputs in four, which keeps the run fast), so the shared strings
// that follow reach the 8,224-byte record limit at any offset and split across CONTINUE records
// without the input itself being kilobytes long; the rest is split into cells at NUL and into
// rows at 0x01.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/gbk.h"
#include "fuzz/memory_file.h"
#include "sheets/biff8_workbook.h"
#include "sheets/ole2_file.h"
#include "sheets/xls_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    mervane::Sheet sheet;
    sheet.name = "Sheet1";
    const std::size_t filler = (data[0] & 3) == 0 ? (data[0] >> 2 | data[1] << 6) % 8400 : 0;
    sheet.rows.push_back({std::string(filler, 'f')});
    std::vector<std::string> row(1);
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0) {
            row.emplace_back();
        } else if (data[i] == 1) {
            sheet.rows.push_back(std::move(row));
            row.assign(1, "");
        } else {
            row.back() += static_cast<char>(data[i]);
        }
    }
    sheet.rows.push_back(std::move(row));
    for (const auto& cells : sheet.rows)
        if (cells.size() > 256) return 0;  // refused by the writer, as Excel would
    sheet.columns = sheet.rows.back();

    std::string error;
    auto stream = mervane::BuildBiff8Workbook({{"Sheet1", &sheet, 0, sheet.rows.size()}}, error);
    if (!stream) return 0;  // a cell over 32,767 characters
    auto file = mervane::Ole2FileWithStream("Workbook", *stream);
    if (!file) std::abort();
    fuzz::MemoryFile memory(file->data(), file->size());
    auto book = mervane::XlsBook::Open(memory.Path(), error);
    mervane::CellGrid grid;
    if (!book || !book->ReadGrid(0, grid, error) || grid.size() != sheet.rows.size() + 1)
        std::abort();
    for (std::size_t r = 0; r < grid.size(); ++r) {
        const auto& written = r == 0 ? sheet.columns : sheet.rows[r - 1];
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            // What GBK cannot say comes back as '?' through UTF-8, as everywhere in the core.
            std::string expected =
                c < written.size() ? mervane::gbk::FromUtf8(mervane::gbk::ToUtf8(written[c])) : "";
            if (grid[r][c] != expected) std::abort();
        }
    }
    return 0;
}
