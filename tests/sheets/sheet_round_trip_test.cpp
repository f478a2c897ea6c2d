/*
 * Writes the sample sheets with SheetWriter as .xls, .xlsx and .csv and reads them back with
 * SheetReader, expecting every header and cell unchanged; a CSV file holds a single header, so it
 * gets the tricky sheet alone.
 */
#include <gtest/gtest.h>

#include "sheets/sheet_reader.h"
#include "sheets/sheet_writer.h"
#include "tests/sheets/sample_sheets.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

class SheetRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    test::ProgramFolder folder;
};

TEST_P(SheetRoundTrip, EveryCellOfEverySheetComesBackAsWritten) {
    const auto file = folder.File("out" + GetParam());
    std::vector<Sheet> written = {test::TrickySheet()};
    // LongTextSheet's columns differ from TrickySheet's, and a CSV refuses sheets under different
    // headers.
    if (GetParam() != ".csv") written.push_back(test::LongTextSheet());
    auto result = SheetWriter::Write(file, written);
    ASSERT_TRUE(result.ok) << result.error;
    // The name already has an extension, so the writer keeps it unchanged.
    EXPECT_EQ(result.file, file);

    SheetReader reader;
    ASSERT_TRUE(reader.Open(file)) << reader.Error();
    if (GetParam() != ".csv") {
        // Both sheet names come back in the order written, the GBK one included.
        EXPECT_EQ(reader.SheetNames(), (std::vector<std::string>{"Sheet1", "长文本"}));
    }
    for (const Sheet& expected : written) {
        auto sheet = reader.ReadSheet(expected.name);
        ASSERT_TRUE(sheet) << reader.Error();
        EXPECT_EQ(sheet->columns, expected.columns);
        ASSERT_EQ(sheet->rows.size(), expected.rows.size());
        for (std::size_t r = 0; r < expected.rows.size(); ++r)
            EXPECT_EQ(sheet->rows[r], expected.rows[r]) << expected.name << " row " << r;
    }
}

// Test names are the extension without its dot: xls, xlsx, csv.
INSTANTIATE_TEST_SUITE_P(Formats, SheetRoundTrip, ::testing::Values(".xls", ".xlsx", ".csv"),
                         [](const auto& info) { return info.param.substr(1); });

}  // namespace
}  // namespace mervane
