#include "sheets/biff8_workbook.h"

#include <algorithm>
#include <cstdint>

#include "sheets/biff_stream.h"
#include "sheets/biff_text.h"
#include "sheets/sst_table.h"

namespace mervane {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kInterfaceHdr = 0x00E1;
constexpr std::uint16_t kMms = 0x00C1;
constexpr std::uint16_t kInterfaceEnd = 0x00E2;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kDsf = 0x0161;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kPrecision = 0x000E;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kWindow2 = 0x023E;

constexpr std::uint16_t kBofGlobals = 0x0005;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kUtf16CodePage = 1200;
constexpr std::uint16_t kTextFormat = 49;  // the built-in number format "@"
constexpr std::uint16_t kTextXf = 16;      // after the 15 style XFs and the default cell XF
constexpr std::size_t kMaxCellChars = 32767;
constexpr std::size_t kMaxRows = 65536;  // the header and 65,535 data rows
constexpr std::size_t kMaxColumns = 256;
// A stream under 4096 bytes would go into the OLE2 file's small-block area; Excel's own files
// never put the Workbook stream there, so a short one is padded after its last EOF.
constexpr std::size_t kMinStreamBytes = 4096;
constexpr std::uint32_t kNoCell = 0xFFFFFFFF;

void Bof(BiffStream& out, std::uint16_t kind) {
    out.Begin(kBof);
    out.U16(0x0600);  // BIFF8
    out.U16(kind);
    out.U16(0x0DBB);  // build
    out.U16(0x07CC);  // year
    out.U32(0);
    out.U32(6);  // lowest BIFF version that can read it
    out.End();
}

void Record16(BiffStream& out, std::uint16_t type, std::uint16_t value) {
    out.Begin(type);
    out.U16(value);
    out.End();
}

void ShortText(BiffStream& out, const BiffText& text) {
    out.U8(static_cast<std::uint8_t>(text.chars));
    out.U8(text.Flags());
    out.Raw(text.bytes);
}

void Font(BiffStream& out) {
    out.Begin(kFont);
    out.U16(200);     // 10 point, in twips
    out.U16(0);       // no bold, italic, …
    out.U16(0x7FFF);  // automatic colour
    out.U16(400);     // normal weight
    out.U16(0);       // no super- or subscript
    out.U8(0);        // no underline
    out.U8(0);        // family
    out.U8(134);      // GB2312 character set
    out.U8(0);
    ShortText(out, BiffTextOfGbk("宋体"));
    out.End();
}

void Xf(BiffStream& out, std::uint16_t format, std::uint16_t kind, std::uint8_t used) {
    out.Begin(kXf);
    out.U16(0);  // font
    out.U16(format);
    out.U16(kind);  // locked; style XF (parent 0xFFF) or cell XF (parent style 0)
    out.U8(0x20);   // bottom aligned
    out.U8(0);
    out.U8(0);
    out.U8(used);
    out.U32(0);  // no borders
    out.U32(0);
    out.U16(0x20C0);  // pattern colours: automatic
    out.End();
}

void Globals(BiffStream& out, const std::vector<SheetSlice>& slices,
             const std::vector<BiffText>& names, const SstTable& sst,
             std::vector<std::size_t>& sheetOffsetAt) {
    Bof(out, kBofGlobals);
    Record16(out, kInterfaceHdr, kUtf16CodePage);
    Record16(out, kMms, 0);
    out.Begin(kInterfaceEnd);
    out.End();
    Record16(out, kCodePage, kUtf16CodePage);
    Record16(out, kDsf, 0);
    out.Begin(kWindow1);
    out.U16(0);
    out.U16(0);
    out.U16(0x4000);
    out.U16(0x2000);
    out.U16(0x0038);  // scroll bars and sheet tabs shown
    out.U16(0);       // active sheet
    out.U16(0);       // first visible tab
    out.U16(1);       // selected sheets
    out.U16(0x0258);  // tab bar width ratio
    out.End();
    Record16(out, kDateMode, 0);
    Record16(out, kPrecision, 1);
    // Font index 4 does not exist in BIFF; five records give fonts 0 to 3 and 5.
    for (int i = 0; i < 5; ++i) Font(out);
    Xf(out, 0, 0xFFF5, 0x00);
    for (int i = 1; i < 15; ++i) Xf(out, 0, 0xFFF5, 0xF4);
    Xf(out, 0, 0x0001, 0x00);
    Xf(out, kTextFormat, 0x0001, 0x04);
    out.Begin(kStyle);
    out.U16(0x8000);  // built-in style "Normal" on XF 0
    out.U8(0);
    out.U8(0xFF);
    out.End();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        out.Begin(kBoundSheet);
        sheetOffsetAt.push_back(out.Size());
        out.U32(0);  // patched once the sheet's position is known
        out.U8(0);   // visible
        out.U8(0);   // worksheet
        ShortText(out, names[i]);
        out.End();
    }
    sst.Write(out);
    out.Begin(kEof);
    out.End();
}

void Worksheet(BiffStream& out, const SheetSlice& slice, std::size_t width,
               const std::uint32_t* cells, bool first) {
    Bof(out, kBofWorksheet);
    const std::size_t rows = 1 + slice.rowCount;
    out.Begin(kDimensions);
    out.U32(0);
    out.U32(width ? static_cast<std::uint32_t>(rows) : 0);
    out.U16(0);
    out.U16(static_cast<std::uint16_t>(width));
    out.U16(0);
    out.End();
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < width; ++c) {
            std::uint32_t index = cells[r * width + c];
            if (index == kNoCell) continue;
            out.Begin(kLabelSst);
            out.U16(static_cast<std::uint16_t>(r));
            out.U16(static_cast<std::uint16_t>(c));
            out.U16(kTextXf);
            out.U32(index);
            out.End();
        }
    }
    out.Begin(kWindow2);
    out.U16(first ? 0x06B6 : 0x00B6);  // gridlines, headers, zeros; the first sheet selected
    out.U16(0);
    out.U16(0);
    out.U16(0x40);  // automatic gridline colour
    out.U16(0);
    out.U16(0);
    out.U16(0);
    out.U32(0);
    out.End();
    out.Begin(kEof);
    out.End();
}

}  // namespace

std::optional<std::string> BuildBiff8Workbook(const std::vector<SheetSlice>& slices,
                                              std::string& error) {
    SstTable sst;
    std::vector<BiffText> names;
    std::vector<std::size_t> widths;
    std::vector<std::vector<std::uint32_t>> cells(slices.size());
    for (std::size_t s = 0; s < slices.size(); ++s) {
        const SheetSlice& slice = slices[s];
        const Sheet& sheet = *slice.sheet;
        names.push_back(BiffTextOfGbk(slice.name));
        if (1 + slice.rowCount > kMaxRows) {
            error = "too many rows for an .xls sheet";
            return std::nullopt;
        }
        std::size_t width = sheet.columns.size();
        for (std::size_t r = 0; r < slice.rowCount; ++r)
            width = std::max(width, sheet.rows[slice.firstRow + r].size());
        if (width > kMaxColumns) {
            error = "more than 256 columns for an .xls sheet";
            return std::nullopt;
        }
        widths.push_back(width);
        auto& refs = cells[s];
        refs.assign((1 + slice.rowCount) * width, kNoCell);
        auto addRow = [&](const std::vector<std::string>& row, std::size_t r) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c].empty()) continue;
                std::uint32_t index = sst.Add(row[c]);
                if (sst.Chars(index) > kMaxCellChars) return false;
                refs[r * width + c] = index;
            }
            return true;
        };
        bool fits = addRow(sheet.columns, 0);
        for (std::size_t r = 0; fits && r < slice.rowCount; ++r)
            fits = addRow(sheet.rows[slice.firstRow + r], r + 1);
        if (!fits) {
            error = "a cell holds more than 32,767 characters";
            return std::nullopt;
        }
    }

    BiffStream out;
    std::vector<std::size_t> sheetOffsetAt;
    Globals(out, slices, names, sst, sheetOffsetAt);
    for (std::size_t s = 0; s < slices.size(); ++s) {
        out.PatchU32(sheetOffsetAt[s], static_cast<std::uint32_t>(out.Size()));
        Worksheet(out, slices[s], widths[s], cells[s].data(), s == 0);
    }
    std::string bytes = std::move(out.Bytes());
    if (bytes.size() < kMinStreamBytes) bytes.resize(kMinStreamBytes, '\0');
    return bytes;
}

}  // namespace mervane
