/*
 * Turns sheets into the bytes of one file and puts that file in place. Encode builds the whole
 * file in memory. CSV joins the sheets under one shared header. XLSX and XLS first go through
 * Slice, which checks names and splits long sheets, and XLS then wraps its BIFF8 stream in an OLE2
 * file. The backup and the replacement happen only after encoding succeeds, so a bad name or
 * header leaves the disk untouched.
 */
#include "sheets/sheet_writer.h"

#include <algorithm>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "sheets/biff8_workbook.h"
#include "sheets/biff_text.h"
#include "sheets/csv_encoder.h"
#include "sheets/ole2_file.h"
#include "sheets/sheet_format.h"
#include "sheets/sheet_slice.h"
#include "sheets/xlsx_encoder.h"

namespace mervane {

namespace {

constexpr std::size_t kMaxSheetNameChars = 31;

// The length in characters as the BIFF text counts them, not in GBK bytes.
std::size_t NameChars(std::string_view gbkName) { return BiffTextOfGbk(gbkName).chars; }

// Excel's rules for a sheet name; GBK-aware, since a trail byte may be '\\', '[' or ']'.
bool IsSheetName(std::string_view name) {
    if (name.empty() || NameChars(name) > kMaxSheetNameChars || name.front() == '\'' ||
        name.back() == '\'')
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // A lead byte with a byte after it skips that trail byte unchecked; a lead byte at the
        // very end is checked like a single byte.
        if (gbk::IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
            continue;
        }
        if (c < 0x20 ||
            std::string_view(":\\/?*[]").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

// "NAME (k)", the name cut (by whole characters) so the whole keeps to 31 characters.
std::string ContinuationName(std::string_view name, std::size_t k) {
    const std::string suffix = " (" + std::to_string(k) + ")";
    std::string base(name);
    // Each pass cuts base shorter until base plus the suffix fits: a 31-character name with k = 2
    // keeps 27 characters before " (2)".
    while (!base.empty() && NameChars(base + suffix) > kMaxSheetNameChars)
        base = gbk::Cut(base, base.size() - 1);
    return base + suffix;
}

bool Slice(const std::vector<Sheet>& sheets, std::size_t maxRows, std::vector<SheetSlice>& slices,
           std::string& error) {
    for (const Sheet& sheet : sheets) {
        if (!IsSheetName(sheet.name)) {
            error = "bad sheet name \"" + sheet.name + "\"";
            return false;
        }
        std::size_t first = 0, part = 1;
        // A do-while, so a sheet with no data rows still gets one slice holding its header. With
        // 70,000 rows and 65,535 per sheet, the slices are rows 0 to 65,534 as NAME and 4,465 rows
        // as "NAME (2)".
        do {
            std::size_t count = std::min(maxRows, sheet.rows.size() - first);
            slices.push_back({part == 1 ? sheet.name : ContinuationName(sheet.name, part), &sheet,
                              first, count});
            first += count;
            ++part;
        } while (first < sheet.rows.size());
    }
    // Checked after slicing, so a continuation name that matches another sheet's name, such as "A
    // (2)" beside a long sheet "A", is refused as well.
    for (std::size_t i = 0; i < slices.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (gbk::EqualsNoCaseAscii(slices[i].name, slices[j].name)) {
                error = "two sheets named \"" + slices[i].name + "\"";
                return false;
            }
    return true;
}

std::optional<std::string> Encode(SheetFormat format, const std::vector<Sheet>& sheets,
                                  const std::filesystem::path& folder, std::string& error) {
    std::vector<SheetSlice> slices;
    switch (format) {
        case SheetFormat::Csv:
            for (const Sheet& sheet : sheets) {
                // Headers must match byte for byte; CSV neither checks sheet names nor splits
                // rows.
                if (sheet.columns != sheets.front().columns) {
                    error = "a .csv file holds one table: the sheets' headers differ";
                    return std::nullopt;
                }
                slices.push_back({sheet.name, &sheet, 0, sheet.rows.size()});
            }
            return EncodeCsv(slices);
        case SheetFormat::Xlsx:
            if (!Slice(sheets, SheetWriter::kXlsxRowsPerSheet, slices, error)) return std::nullopt;
            return EncodeXlsx(slices, folder, error);
        // Goes on to the BIFF8 path below the switch.
        case SheetFormat::Xls:
            break;
    }
    if (!Slice(sheets, SheetWriter::kXlsRowsPerSheet, slices, error)) return std::nullopt;
    std::optional<std::string> stream = BuildBiff8Workbook(slices, error);
    if (!stream) return std::nullopt;
    std::optional<std::string> file = Ole2FileWithStream("Workbook", *stream);
    if (!file) error = "cannot build the OLE2 file";
    return file;
}

}  // namespace

std::filesystem::path SheetWriter::FinalName(const std::filesystem::path& file) {
    // A path without a file name is returned unchanged and refused by Write; "report.v2" keeps its
    // extension and, by FormatOfName, is still written as .xls.
    if (!file.has_filename() || file.has_extension()) return file;
    std::filesystem::path named = file;
    named += ".xls";
    return named;
}

std::filesystem::path SheetWriter::BackupName(const std::filesystem::path& file) {
    return std::filesystem::path(file).replace_extension(".bak");
}

SheetWriter::Result SheetWriter::Write(const std::filesystem::path& file,
                                       const std::vector<Sheet>& sheets, Backup backup) {
    Result result;
    result.file = FinalName(file);
    if (!result.file.has_filename()) {
        result.error = "no file name";
        return result;
    }
    if (sheets.empty()) {
        result.error = "no sheet to write";
        return result;
    }
    const std::filesystem::path folder =
        result.file.has_parent_path() ? result.file.parent_path() : std::filesystem::path(".");
    std::optional<std::string> bytes =
        Encode(FormatOfName(result.file), sheets, folder, result.error);
    if (!bytes) return result;

    const std::filesystem::path backupFile = BackupName(result.file);
    // The backup name of a ".bak" file is that file itself, so no copy is made then; a failed copy
    // stops the write before the old file is touched.
    if (backup == Backup::Keep && files::FileExists(result.file) && backupFile != result.file &&
        !files::CopyFile(result.file, backupFile)) {
        result.error = "cannot keep the old file as " + files::GbkName(backupFile);
        return result;
    }
    if (!files::AtomicReplace(result.file, *bytes)) {
        result.error = "cannot write " + files::GbkName(result.file);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace mervane
