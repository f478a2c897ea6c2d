#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mervane {

class PersonalTemplate;
struct Sheet;

// Which rows of the sheet and where the number stands: m_PhoneColumn, m_StartRow, m_EndRow.
struct PersonalRange {
    int phoneColumn = 0;  // 0: text mode (no number column); else the column from 1
    int startRow = 1;     // data rows from 1; 0 and 1 both start at the first
    int endRow = 1;       // below startRow: to the end of the sheet
};

// CompilePersonalSMS without the window: renders the template for each row of the range. In
// list mode each row with a number gives a (number, text) row; in text mode the renderings are
// joined with CR LF until the text passes 4096 bytes.
class PersonalCompiler {
public:
    static constexpr std::size_t kMaxValueBytes = 1023;
    static constexpr std::size_t kMaxTextModeBytes = 4096;
    static constexpr std::size_t kMaxNumberChars = 31;

    struct Row {
        std::string number;
        std::string text;
    };
    struct Result {
        enum class Kind {
            Done,
            NoRows,        // no row of the sheet lies in the range
            MissingField,  // a field names no column of the sheet
        };
        Kind kind = Kind::Done;
        std::vector<Row> rows;  // list mode
        std::string text;       // text mode
        std::size_t walked = 0;
        std::size_t skipped = 0;  // list mode: rows without a usable number
        std::size_t cut = 0;      // renderings cut to PersonalTemplate::kMaxRenderBytes
        std::string missingField;
    };

    static Result Compile(const Sheet& sheet, const PersonalTemplate& text,
                          const PersonalRange& range);
    // The words that report renderings cut to the limit (GBK).
    static std::string CutReport(std::size_t cut);
};

}  // namespace mervane
