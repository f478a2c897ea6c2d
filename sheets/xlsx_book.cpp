/*
 * Reads an .xlsx workbook held in memory: libzip opens the bytes as an archive, pugixml parses
 * each XML part, and the cells become GBK strings in a CellGrid. FromBytes loads only the sheet
 * list and the 1904 date flag. The shared strings and styles are loaded on the first ReadGrid and
 * then reused for every sheet. Each ReadGrid reads one worksheet part and places each non-empty
 * cell by its reference, or after the previous cell when it has none. Entry size, row and column
 * numbers and the cell count are all capped, and element and attribute names are matched without
 * their namespace prefix.
 */
#include "sheets/xlsx_book.h"

#include <zip.h>

#include <charconv>
#include <cstring>
#include <pugixml.hpp>

#include "common/gbk.h"
#include "sheets/cell_text.h"

namespace mervane {

namespace {

// Each zip entry is read whole into memory, and reading stops with an error once it would pass 256
// MiB.
constexpr std::size_t kMaxEntryBytes = 256u << 20;  // a zip bomb stops here
// Counts the cell slots a sheet allocates, gaps included, not only the filled cells.
constexpr std::size_t kMaxCells = 1u << 24;         // 65,536 rows of 256 columns
// The largest column and row numbers a reference may give; anything beyond them is refused as a
// bad reference.
constexpr std::size_t kMaxColumns = 16384;
constexpr std::size_t kMaxRows = 1048576;

// Element and attribute names are compared without their namespace prefix ("x:row" is "row",
// "r:id" is "id"), as some writers prefix the main namespace.
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Returns the first child with that local name, or an empty node. pugixml calls on an empty node
// give empty results, so lookups can be chained.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_node child : node.children())
        if (LocalName(child) == name) return child;
    return {};
}

// Returns the value of the first attribute with that local name, or an empty view when there is
// none.
std::string_view Attribute(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view attr = a.name();
        auto colon = attr.find(':');
        if ((colon == std::string_view::npos ? attr : attr.substr(colon + 1)) == name)
            return a.value();
    }
    return {};
}

// Encodes one code point as UTF-8: one byte below 0x80, up to four bytes from 0x10000.
void AppendUtf8(std::string& out, unsigned int cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// True when text holds "_x", four hex digits and "_" starting at position at, with the digits'
// value in unit. from_chars must stop exactly after the fourth digit, so "_x12G_" or a sign is
// refused.
bool HexUnit(std::string_view text, std::size_t at, unsigned int& unit) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return false;
    auto result = std::from_chars(text.data() + at + 2, text.data() + at + 6, unit, 16);
    return result.ec == std::errc() && result.ptr == text.data() + at + 6;
}

// Excel writes characters XML cannot carry (CR among them) as "_xHHHH_" escapes.
void AppendUnescaped(std::string& out, std::string_view text) {
    // Any byte that does not start an escape is copied as it is.
    for (std::size_t i = 0; i < text.size();) {
        unsigned int unit = 0;
        if (!HexUnit(text, i, unit)) {
            out += text[i++];
            continue;
        }
        i += 7;
        unsigned int low = 0;
        // A high surrogate followed by an escaped low surrogate is joined into one code point:
        // _xD83D__xDE00_ gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && HexUnit(text, i, low) && low >= 0xDC00 &&
            low < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 7;
        }
        // Surrogates left unpaired are dropped rather than encoded.
        if (unit < 0xD800 || unit >= 0xE000) AppendUtf8(out, unit);
    }
}

// The text of a shared string or an inline string: its <t>, or the <t> of each run; phonetic
// guides (<rPh>) are not part of the text.
std::string StringItemText(const pugi::xml_node& item) {
    std::string text;
    for (pugi::xml_node child : item.children()) {
        std::string_view name = LocalName(child);
        if (name == "t")
            AppendUnescaped(text, child.text().get());
        else if (name == "r")
            AppendUnescaped(text, Child(child, "t").text().get());
    }
    return text;
}

// "BC12" -> column 54, row 11 (both from 0). False for anything else.
bool ParseCellRef(std::string_view ref, std::size_t& column, std::size_t& row) {
    // Up to three capital letters are read as a base-26 column with A as 1: B then C gives 2 * 26
    // + 3 = 55, so column 54. Lower-case letters or no letters leave col at 0, and the reference
    // fails.
    std::size_t i = 0, col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3)
        col = col * 26 + (ref[i++] - 'A' + 1);
    if (col == 0 || col > kMaxColumns) return false;
    std::size_t number = 0;
    // The rest must be all digits and give a row from 1 to kMaxRows; a fourth letter makes this
    // parse fail.
    auto result = std::from_chars(ref.data() + i, ref.data() + ref.size(), number);
    if (result.ec != std::errc() || result.ptr != ref.data() + ref.size() || number == 0 ||
        number > kMaxRows)
        return false;
    column = col - 1;
    row = number - 1;
    return true;
}

// Built-in number format ids treated as dates or times, decided by the id alone.
bool IsBuiltInDateFormat(unsigned id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A custom number format shows a date or time when it uses y, m, d, h or s outside quoted
// text, escapes and [colour] brackets.
bool IsDateFormatCode(std::string_view code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (quoted) {
            // Inside quotes, everything up to the closing quote is literal.
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // A backslash escapes the next character, and _ and * take one character as padding or
            // fill, so that character is skipped.
            ++i;
        } else if (c == '[') {
            // A bracket with no closing bracket ends the check as not a date. [h], [mm], [ss] and
            // the like are elapsed time; any other bracketed text, such as a colour, is skipped
            // whole.
            auto close = code.find(']', i);
            if (close == std::string_view::npos) return false;
            std::string_view inside = code.substr(i + 1, close - i - 1);
            if (inside == "h" || inside == "hh" || inside == "m" || inside == "mm" ||
                inside == "s" || inside == "ss")
                return true;  // elapsed time
            i = close;
        } else if (c != 0 && std::strchr("yYmMdDhHsS", c)) {
            return true;
        }
    }
    return false;
}

// Turns a relationship target into a zip entry name: a leading slash counts from the package root,
// and anything else is taken relative to xl/.
std::string NormalisedPart(std::string_view target) {
    std::string part;
    if (target.starts_with("/"))
        part = target.substr(1);
    else
        part = "xl/" + std::string(target);
    // Resolve "./" and "dir/../" so that a target like "../xl/worksheets/x.xml" still names the
    // zip entry.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Splits the path on slashes. Empty pieces and "." are dropped, and ".." removes the previous
    // piece, or nothing at the root. So "xl/../xl/worksheets/x.xml" keeps xl, worksheets and
    // x.xml, and joins as xl/worksheets/x.xml.
    while (start <= part.size()) {
        auto slash = part.find('/', start);
        std::string piece =
            part.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string joined;
    for (const auto& piece : pieces) joined += (joined.empty() ? "" : "/") + piece;
    return joined;
}

// parse_ws_pcdata keeps whitespace-only text, so a string made only of spaces keeps them.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata;

}  // namespace

std::unique_ptr<XlsxBook> XlsxBook::FromBytes(std::string bytes, std::string& error) {
    std::unique_ptr<XlsxBook> book(new XlsxBook());
    // The archive reads straight from m_bytes, and the source is created without taking ownership
    // of it, so the bytes must stay in the book for as long as m_zip is open.
    book->m_bytes = std::move(bytes);
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source =
        zip_source_buffer_create(book->m_bytes.data(), book->m_bytes.size(), 0, &zipError);
    if (source) {
        book->m_zip = zip_open_from_source(source, ZIP_RDONLY, &zipError);
        // On success the archive owns the source; only a failed open leaves it to be freed here.
        if (!book->m_zip) zip_source_free(source);
    }
    zip_error_fini(&zipError);
    if (!book->m_zip) {
        error = "not an .xlsx workbook (no zip archive)";
        return nullptr;
    }
    // A nullptr return destroys the book, and its destructor discards the archive.
    if (!book->LoadSheetList(error)) return nullptr;
    return book;
}

XlsxBook::~XlsxBook() {
    if (m_zip) zip_discard(m_zip);
}

std::vector<std::string> XlsxBook::SheetNames() const {
    std::vector<std::string> names;
    for (const auto& sheet : m_sheets) names.push_back(sheet.name);
    return names;
}

bool XlsxBook::ReadEntry(const std::string& name, std::string& content, std::string& error) const {
    content.clear();
    // Entry names are looked up without regard to case.
    zip_int64_t index = zip_name_locate(m_zip, name.c_str(), ZIP_FL_NOCASE);
    zip_file_t* file = index < 0 ? nullptr : zip_fopen_index(m_zip, index, 0);
    if (!file) {
        error = "broken .xlsx workbook: cannot open " + name;
        return false;
    }
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
        // Past kMaxEntryBytes the read ends as a failed read, with n set to -1.
        if (content.size() + static_cast<std::size_t>(n) > kMaxEntryBytes) {
            n = -1;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    zip_fclose(file);
    if (n < 0) error = "broken .xlsx workbook: cannot read " + name;
    // True only when zip_fread reached the end by returning 0, so content holds the whole entry.
    return n == 0;
}

bool XlsxBook::LoadSheetList(std::string& error) {
    std::string workbookXml, relsXml;
    if (!ReadEntry("xl/workbook.xml", workbookXml, error) ||
        !ReadEntry("xl/_rels/workbook.xml.rels", relsXml, error))
        return false;
    pugi::xml_document workbook, rels;
    if (!workbook.load_buffer(workbookXml.data(), workbookXml.size(), kParseOptions) ||
        !rels.load_buffer(relsXml.data(), relsXml.size(), kParseOptions)) {
        error = "broken .xlsx workbook: unreadable sheet list";
        return false;
    }
    pugi::xml_node root = workbook.document_element();
    std::string_view date1904 = Attribute(Child(root, "workbookPr"), "date1904");
    // Only "1" or "true" select the 1904 date system; any other value, or no workbookPr, means
    // 1900.
    m_date1904 = date1904 == "1" || date1904 == "true";
    pugi::xml_node relRoot = rels.document_element();
    for (pugi::xml_node sheet : Child(root, "sheets").children()) {
        if (LocalName(sheet) != "sheet") continue;
        std::string_view id = Attribute(sheet, "id");
        std::string target;
        // The sheet's relationship id (r:id, matched as id) is looked up among the relationships,
        // and if several match, the last one wins.
        for (pugi::xml_node rel : relRoot.children())
            if (LocalName(rel) == "Relationship" && Attribute(rel, "Id") == id)
                target = Attribute(rel, "Target");
        if (target.empty()) {
            error = "broken .xlsx workbook: a sheet without its part";
            return false;
        }
        m_sheets.push_back({gbk::FromUtf8(Attribute(sheet, "name")), NormalisedPart(target)});
    }
    return true;
}

bool XlsxBook::LoadSharedStrings(std::string& error) {
    m_strings.clear();
    // A workbook without shared strings is accepted: the table stays empty, and any s cell then
    // reads as empty text.
    if (zip_name_locate(m_zip, "xl/sharedStrings.xml", ZIP_FL_NOCASE) < 0) return true;
    std::string xml;
    if (!ReadEntry("xl/sharedStrings.xml", xml, error)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), kParseOptions)) {
        error = "broken .xlsx workbook: unreadable shared strings";
        return false;
    }
    // Shared strings keep their file order, since s cells refer to them by position.
    for (pugi::xml_node item : doc.document_element().children())
        if (LocalName(item) == "si") m_strings.push_back(StringItemText(item));
    return true;
}

// Styles only decide whether a number is a date; a workbook without readable styles simply
// shows numbers.
void XlsxBook::LoadStyles() {
    m_dateStyles.clear();
    std::string xml, ignored;
    if (zip_name_locate(m_zip, "xl/styles.xml", ZIP_FL_NOCASE) < 0 ||
        !ReadEntry("xl/styles.xml", xml, ignored))
        return;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), kParseOptions)) return;
    pugi::xml_node root = doc.document_element();
    std::vector<unsigned> customDates;
    // A numFmtId that does not parse stays 0, and custom formats whose code shows a date are
    // collected by their id.
    for (pugi::xml_node format : Child(root, "numFmts").children()) {
        unsigned id = 0;
        std::string_view idText = Attribute(format, "numFmtId");
        std::from_chars(idText.data(), idText.data() + idText.size(), id);
        if (IsDateFormatCode(Attribute(format, "formatCode"))) customDates.push_back(id);
    }
    // m_dateStyles follows the order of cellXfs, which is the index a cell's s attribute gives.
    for (pugi::xml_node xf : Child(root, "cellXfs").children()) {
        unsigned id = 0;
        std::string_view idText = Attribute(xf, "numFmtId");
        std::from_chars(idText.data(), idText.data() + idText.size(), id);
        bool isDate = IsBuiltInDateFormat(id);
        for (unsigned custom : customDates) isDate = isDate || custom == id;
        m_dateStyles.push_back(isDate);
    }
}

bool XlsxBook::ReadGrid(std::size_t index, CellGrid& grid, std::string& error) {
    grid.clear();
    if (index >= m_sheets.size()) {
        error = "no such sheet";
        return false;
    }
    // Shared strings and styles are loaded once for all sheets. A failure leaves m_loaded false,
    // so the next call tries again.
    if (!m_loaded) {
        if (!LoadSharedStrings(error)) return false;
        LoadStyles();
        m_loaded = true;
    }
    std::string xml;
    if (!ReadEntry(m_sheets[index].part, xml, error)) return false;
    pugi::xml_document doc;
    // Parsed in place, so node texts point into xml, which lives until this function returns.
    if (!doc.load_buffer_inplace(xml.data(), xml.size(), kParseOptions)) {
        error = "broken .xlsx workbook: unreadable sheet";
        return false;
    }
    std::size_t cells = 0;
    std::size_t nextRow = 0;
    for (pugi::xml_node row : Child(doc.document_element(), "sheetData").children()) {
        if (LocalName(row) != "row") continue;
        // A row without r follows the previous row, and one with r must give a number from 1 to
        // kMaxRows. Rows numbered 3, none and 7 land at indices 2, 3 and 6.
        std::size_t rowIndex = nextRow;
        std::string_view rowNumber = Attribute(row, "r");
        if (!rowNumber.empty()) {
            std::size_t number = 0;
            auto r = std::from_chars(rowNumber.data(), rowNumber.data() + rowNumber.size(), number);
            if (r.ec != std::errc() || number == 0 || number > kMaxRows) {
                error = "broken .xlsx workbook: bad row number";
                return false;
            }
            rowIndex = number - 1;
        }
        nextRow = rowIndex + 1;
        std::size_t nextColumn = 0;
        for (pugi::xml_node c : row.children()) {
            if (LocalName(c) != "c") continue;
            // A cell without r follows the previous cell of its row. A reference sets both column
            // and row, so it can place the cell outside the row element it sits in.
            std::size_t column = nextColumn, cellRow = rowIndex;
            std::string_view ref = Attribute(c, "r");
            if (!ref.empty() && !ParseCellRef(ref, column, cellRow)) {
                error = "broken .xlsx workbook: bad cell reference";
                return false;
            }
            nextColumn = column + 1;
            std::string_view type = Attribute(c, "t");
            std::string_view value = Child(c, "v").text().get();
            std::string text;
            // s is an index into the shared strings; an index that does not parse or is out of
            // range leaves the text empty.
            if (type == "s") {
                std::size_t i = 0;
                auto r = std::from_chars(value.data(), value.data() + value.size(), i);
                if (r.ec == std::errc() && i < m_strings.size()) text = gbk::FromUtf8(m_strings[i]);
            } else if (type == "inlineStr") {
                text = gbk::FromUtf8(StringItemText(Child(c, "is")));
            } else if (type == "b") {
                text = value == "1" ? "TRUE" : "FALSE";
            } else if (type == "str" || type == "e" || type == "d") {
                std::string utf8;
                AppendUnescaped(utf8, value);
                text = gbk::FromUtf8(utf8);
            } else if (!value.empty()) {
                double number = 0;
                auto r = std::from_chars(value.data(), value.data() + value.size(), number);
                if (r.ec != std::errc()) {
                    text = gbk::FromUtf8(value);
                } else {
                    std::size_t style = 0;
                    std::string_view s = Attribute(c, "s");
                    std::from_chars(s.data(), s.data() + s.size(), style);
                    // Only a cell whose s attribute names a date style becomes a date, using the
                    // workbook's date system.
                    bool isDate = !s.empty() && style < m_dateStyles.size() && m_dateStyles[style];
                    text = isDate ? DateCellText(number, m_date1904) : NumberCellText(number);
                }
            }
            // Empty text puts nothing in the grid, so each row ends at its last non-empty cell and
            // rows with no cells stay empty.
            if (text.empty()) continue;
            if (cellRow >= grid.size()) grid.resize(cellRow + 1);
            auto& cellsOfRow = grid[cellRow];
            if (column >= cellsOfRow.size()) {
                // Every slot the row grows by counts toward kMaxCells, gaps included: a lone cell
                // at column 99 adds 100.
                cells += column + 1 - cellsOfRow.size();
                if (cells > kMaxCells) {
                    error = "sheet too large";
                    return false;
                }
                cellsOfRow.resize(column + 1);
            }
            cellsOfRow[column] = std::move(text);
        }
    }
    return true;
}

}  // namespace mervane
