/*
 * Tests importing spreadsheet sheets into a CardList and exporting a list back out. ImportSheet
 * matches columns by their header text, cleans each value and derives the carrier. With filtering
 * on, it also drops invalid numbers and numbers the list already holds. ImportFile reads the file
 * first and leaves the list untouched when reading fails. Export writes a workbook and keeps any
 * file already at the target as .bak. The tests read the exported workbook back with SheetReader.
 */
#include "addressbook/contact_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addressbook/contact_export.h"
#include "common/files.h"
#include "sheets/sheet_reader.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

// The sheet gets the given header row and data rows. The name Sheet1 is the same one the export
// test reads back.
Sheet MakeSheet(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows) {
    Sheet sheet;
    sheet.name = "Sheet1";
    sheet.columns = std::move(columns);
    sheet.rows = std::move(rows);
    return sheet;
}

NameCard Card(const std::string& name, const std::string& number) {
    NameCard card;
    card.At(CardField::Name) = name;
    card.At(CardField::Mobile) = number;
    return card;
}

TEST(ContactImport, PlainImportTakesEveryNumberWithItsFields) {
    const Sheet sheet = MakeSheet({"手机", "性别", "运营商", "单位名称", "短信订阅"},
                                  {{"13800138000", "女", "中国联通", " 公司'A V1.0 ", "否"},
                                   {"", "男", "", "", ""},
                                   {"138 0013-8001", "", "", "", ""},
                                   {"12345", "", "", "", ""}});
    CardList list;
    const auto result = ContactImport::ImportSheet(sheet, false, list, nullptr);
    // Without filtering, every row with a non-empty number is added, even 12345. Only the row
    // without a number is skipped.
    EXPECT_EQ(result.added, 3u);
    EXPECT_EQ(result.skipped, 1u);
    ASSERT_EQ(list.Size(), 3u);
    const NameCard& first = list.Row(0).card;
    // With no 姓名 column, the name is 未命名. The 运营商 column is ignored in favour of the carrier
    // derived from the number.
    EXPECT_EQ(first.Name(), "未命名");  // no 姓名 column
    EXPECT_EQ(first.Mobile(), "13800138000");
    EXPECT_EQ(first.Get(CardField::Sex), "女");
    EXPECT_EQ(first.Get(CardField::Carrier), "中国移动");  // computed, not read
    EXPECT_EQ(first.Get(CardField::Company), "公司’A V1.0");  // a text keeps its ".0"
    EXPECT_EQ(first.Get(CardField::SmsSubscription), "否");
    EXPECT_EQ(list.Row(1).card.Mobile(), "13800138001");
    EXPECT_EQ(list.Row(2).ordinal, 3u);
    EXPECT_TRUE(list.Modified());
    EXPECT_EQ(ContactImport::AddedMessage(3), "成功导入3个号码");
}

TEST(ContactImport, FilteredImportDropsInvalidAndKnownNumbersButNamesUnnamedCards) {
    CardList list;
    list.Assign({Card("未命名", "13800000001"), Card("老", "13800000002")});
    const Sheet sheet = MakeSheet({"姓名", "手机"}, {{"甲", "13800000001"},
                                                     {"乙", "13800000002"},
                                                     {"", "13800000003"},
                                                     {"丙", "13800000003"},
                                                     {"丁", "1380000000"},
                                                     {"服务", "1065800"},
                                                     {"戊", "1003"},
                                                     {"己", "13800000003"}});
    const auto result = ContactImport::ImportSheet(sheet, true, list, nullptr);
    // Three rows are added: the unnamed 13800000003 and the short numbers 1065800 and 1003, which
    // pass the check while the ten-digit 1380000000 does not. The other five rows are skipped, but
    // a skipped repeat of an unnamed card gives that card its name, as 甲 and 丙 show. The named 老
    // is left as it was.
    EXPECT_EQ(result.added, 3u);
    EXPECT_EQ(result.skipped, 5u);
    ASSERT_EQ(list.Size(), 5u);
    EXPECT_EQ(list.Row(0).card.Name(), "甲");  // was unnamed
    EXPECT_EQ(list.Row(1).card.Name(), "老");
    EXPECT_EQ(list.Row(2).card.Name(), "丙");  // first unnamed, then named by the repeat
    EXPECT_EQ(list.Row(3).card.Mobile(), "1065800");
    EXPECT_EQ(list.Row(4).card.Mobile(), "1003");
}

TEST(ContactImport, AnUnreadableFileLeavesTheListAlone) {
    test::ProgramFolder folder;
    folder.Write("x.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "garbage");
    CardList list;
    list.Assign({Card("a", "1")});
    const auto result = ContactImport::ImportFile(folder.File("x.xls"), false, list, nullptr);
    // The file cannot be read as a sheet, so the result is ReadFailed. The list keeps its one card
    // and stays unmodified.
    EXPECT_EQ(result.outcome, ContactImport::Outcome::ReadFailed);
    EXPECT_EQ(list.Size(), 1u);
    EXPECT_FALSE(list.Modified());
}

TEST(ContactExport, ExportKeepsTheOldFileAsBakAndReadsBack) {
    test::ProgramFolder folder;
    CardList list;
    NameCard card = Card("张三", "13800138000");
    card.At(CardField::Email) = "a@b.cn";
    list.Assign({card, Card("李四", "13900139000")});
    folder.Write("out.xls", "old");
    // The old out.xls is kept as out.bak. The new file has sixteen columns, from 编号, the 1-based
    // ordinal, to 邮件地址.
    const auto result = ContactExport::Export(list, folder.File("out.xls"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.backup, folder.File("out.bak"));
    EXPECT_EQ(folder.Read("out.bak"), "old");

    SheetReader reader;
    ASSERT_TRUE(reader.Open(result.file));
    const auto sheet = reader.ReadSheet("Sheet1");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->columns.size(), 16u);
    EXPECT_EQ(sheet->columns[0], "编号");
    EXPECT_EQ(sheet->columns[15], "邮件地址");
    EXPECT_EQ(sheet->Cell(0, "手机"), "13800138000");
    EXPECT_EQ(sheet->Cell(0, "邮件地址"), "a@b.cn");
    EXPECT_EQ(sheet->Cell(1, "编号"), "2");

    // The export reads back into the same cards.
    CardList again;
    // Importing the exported sheet gives back the same names and fields.
    ContactImport::ImportSheet(*sheet, false, again, nullptr);
    EXPECT_EQ(again.Row(0).card.Get(CardField::Email), "a@b.cn");
    EXPECT_EQ(again.Row(1).card.Name(), "李四");
    // ProposedName places the file in the program folder's NameCard subfolder, named after the
    // group with .xls.
    EXPECT_EQ(ContactExport::ProposedName("C:\\prog\\", "同事"), "C:\\prog\\NameCard\\同事.xls");
}

}  // namespace
}  // namespace mervane
