/*
 * Renders a PersonalTemplate once per row of a sheet range. Compile first maps each template field
 * to a sheet column by name and stops with MissingField at the first that has none. It then turns
 * the 1-based range into row indices and walks them. In list mode a row needs a number, read from
 * its phone cell through phone_cell::Digits and recipient_number::Accept, or it is skipped. In
 * text mode the renderings are joined into one text. CutReport words the count of renderings cut
 * to the limit.
 */
#include "messaging/personal_compiler.h"

#include <cstdio>

#include "common/gbk.h"
#include "messaging/personal_template.h"
#include "messaging/phone_cell.h"
#include "messaging/recipient_number.h"
#include "sheets/sheet.h"

namespace mervane {

namespace {

std::string_view FieldValue(std::string_view cell) {
    std::string_view value = gbk::Trim(cell);
    // A value stored as "123.0" by a numeric cell fills the template as "123".
    if (value.ends_with(".0")) value.remove_suffix(2);
    return gbk::CutBytes(value, PersonalCompiler::kMaxValueBytes);
}

// The row's number, or empty when it has none a provider could take.
std::string RowNumber(std::string_view cell) {
    const std::string digits = phone_cell::Digits(cell);
    if (digits.empty()) return {};
    const std::string number = gbk::Cut(digits, PersonalCompiler::kMaxNumberChars);
    // A number Accept refuses comes back empty, which Compile counts as a skipped row.
    return recipient_number::Accept(number).value_or(std::string());
}

}  // namespace

PersonalCompiler::Result PersonalCompiler::Compile(const Sheet& sheet, const PersonalTemplate& text,
                                                   const PersonalRange& range) {
    Result result;
    std::vector<int> columns;
    for (const std::string& field : text.Fields()) {
        const int column = sheet.ColumnOf(field);
        if (column < 0) {
            result.kind = Result::Kind::MissingField;
            result.missingField = field;
            return result;
        }
        columns.push_back(column);
    }

    // startRow 0 or 1 both give index 0; startRow 3 gives index 2.
    const std::size_t first =
        range.startRow <= 1 ? 0 : static_cast<std::size_t>(range.startRow - 1);
    std::size_t last = sheet.rows.size();
    // startRow 3 and endRow 5 give first 2 and last at most 5: indices 2 to 4, three rows.
    if (range.endRow >= range.startRow)
        last = std::min(last, first + static_cast<std::size_t>(range.endRow - range.startRow) + 1);
    const bool listMode = range.phoneColumn > 0;

    // Reused for each row; the views point into the sheet's cells.
    std::vector<std::string_view> values(columns.size());
    if (listMode) result.rows.reserve(last > first ? last - first : 0);
    for (std::size_t row = first; row < last; ++row) {
        // Counts every row in the range, skipped or not, so NoRows is left only when the range
        // holds no row index.
        ++result.walked;
        std::string number;
        if (listMode) {
            number = RowNumber(sheet.Cell(row, range.phoneColumn - 1));
            if (number.empty()) {
                ++result.skipped;
                continue;
            }
        }
        for (std::size_t i = 0; i < columns.size(); ++i)
            values[i] = FieldValue(sheet.Cell(row, columns[i]));
        PersonalTemplate::Rendering rendering = text.Render(values);
        if (rendering.cut) ++result.cut;
        if (listMode) {
            result.rows.push_back({std::move(number), std::move(rendering.text)});
            continue;
        }
        // An empty rendering adds no line. The size is checked after appending, so the text can
        // pass 4096 bytes by the last rendering and its CR LF.
        if (!rendering.text.empty()) result.text += rendering.text + "\r\n";
        if (result.text.size() > kMaxTextModeBytes) break;
    }
    if (result.walked == 0) result.kind = Result::Kind::NoRows;
    return result;
}

std::string PersonalCompiler::CutReport(std::size_t cut) {
    char text[128];
    // Bounded by the 128-byte buffer; the words are GBK text.
    std::snprintf(text, sizeof text, "有%zu条个性短信超过%zu字节，超出部分已删去。", cut,
                  PersonalTemplate::kMaxRenderBytes);
    return text;
}

}  // namespace mervane
