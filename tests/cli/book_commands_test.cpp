/*
 * Tests the "book" command family on a home folder holding a NameCard directory. It covers
 * creating and removing groups, adding, listing and looking up cards, import and export through
 * spreadsheet files, and backup and restore of the whole address book. Run puts "book" in front of
 * the arguments and clears the captured streams first. Put and Get reach files inside NameCard by
 * their source-encoded names, and Get returns "<missing>" for a file that does not exist. Results
 * are checked by exit code (kExitDone, kExitRefused, kExitUsage) and by the exact printed and
 * stored text.
 */
#include "cli/book_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/command_family.h"
#include "common/file_names.h"
#include "common/files.h"
#include "sheets/sheet_writer.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

// The test sources are compiled to GBK; the command line speaks UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class BookCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_home / "NameCard");
        m_folder.UseAsLockFolder();
    }

    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), "book");
        return RunCommandLine(args, m_home, m_out, m_err);
    }
    void Put(const std::string& gbkName, const std::string& bytes) {
        // The name goes through FsPath, so a group file can be created directly with the name the
        // commands would use.
        files::AtomicReplace(m_home / "NameCard" / files::FsPath(gbkName), bytes);
    }
    std::string Get(const std::string& gbkName) {
        return files::ReadFile(m_home / "NameCard" / files::FsPath(gbkName)).value_or("<missing>");
    }
    std::string Path(const std::string& name) const { return (m_home / name).string(); }

    test::CliHome m_folder{"mervane_book_cli_"};
    const fs::path m_home = m_folder.Path();
    std::ostringstream m_out, m_err;
};

TEST_F(BookCommandsTest, AddsGroupsAndCardsAndListsThemInFileOrder) {
    EXPECT_EQ(Run({"add-group", "--group", Utf8(u8"同事")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"group: 同事\n"));
    // The typed apostrophe comes back as ’ and the dashes and space leave the mobile number.
    EXPECT_EQ(
        Run({"add", "--group", Utf8(u8"同事"), "--name", "O'Neil", "--mobile", "138-0013 8000",
             "--company", "ACME", "--sms", "no", "--birthday", "1980-01-02"}),
        kExitDone);
    // No segment database in this folder: the region stays empty.
    const std::string card =
        Utf8(u8"O’Neil\t13800138000\t\t\t1980-01-02\tACME\t\t\t\t\t\t中国移动\t\t否\t是");
    EXPECT_EQ(m_out.str(), "card: " + card + "\n");
    // The stored line puts a ' before each of the fifteen fields and ends in CRLF, while the
    // listing shows the same fields without them.
    EXPECT_EQ(Get("同事.txt"),
              "'O’Neil\t'13800138000\t'\t'\t'1980-01-02\t'ACME\t'\t'\t'\t'\t'\t'"
              "中国移动\t'\t'否\t'是\r\n");

    EXPECT_EQ(Run({"list", "--group", Utf8(u8"同事")}), kExitDone);
    EXPECT_EQ(m_out.str(), "card: " + card + "\ncount: 1\n");
    EXPECT_EQ(Run({"groups"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"group: 同事\t1\ncount: 1\n"));
    EXPECT_EQ(Run({"lookup", "13800138000"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"name: O’Neil\n"));
    // A number that no card holds is refused, not reported as an empty name.
    EXPECT_EQ(Run({"lookup", "13800138001"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no card has the number 13800138001\n");

    EXPECT_EQ(Run({"remove-group", "--group", Utf8(u8"同事")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"removed: 同事\n"));
    EXPECT_EQ(Get("同事.txt"), "<missing>");
}

TEST_F(BookCommandsTest, ListingEscapesWhatAStoredFieldHolds) {
    Put("NameCardgroup.ini", "[联系组]\r\nGroup=a/\r\n");
    // A card file written by hand with a tab and a backslash inside fields.
    Put("a.txt", "'a\tb\t'1\\2\r\n'\t'3\r\n");
    EXPECT_EQ(Run({"list", "--group", "a"}), kExitDone);
    // The listing shows a tab inside a field as backslash-t and a backslash as two, so each listed
    // tab still separates fields. Fields the line lacks are listed empty except the last two,
    // which are listed as 是.
    EXPECT_EQ(m_out.str(), Utf8(u8"card: a\\tb\t1\\\\2\t\t\t\t\t\t\t\t\t\t\t\t是\t是\ncount: 1\n"));
}

TEST_F(BookCommandsTest, RefusesBadNamesMissingGroupsAndMalformedValues) {
    EXPECT_EQ(Run({"add-group", "--group", "../x"}), kExitRefused);
    EXPECT_EQ(m_out.str(), Utf8(u8"error: 组名不能包含/\\\\等特殊字符！\n"));
    EXPECT_EQ(Run({"add-group", "--group", "a"}), kExitDone);
    // Group names are compared without case, so "A" clashes with "a".
    EXPECT_EQ(Run({"add-group", "--group", "A"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: a group of that name exists\n");
    EXPECT_EQ(Run({"list", "--group", "b"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: no group named b\n");
    // A mobile number with no digits is refused. A bad --sms value and a missing --mobile are
    // usage errors, and no card is written for any of them.
    EXPECT_EQ(Run({"add", "--group", "a", "--name", "x", "--mobile", " - "}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: a card needs a name and a mobile number\n");
    EXPECT_EQ(Run({"add", "--group", "a", "--name", "x", "--mobile", "1", "--sms", "maybe"}),
              kExitUsage);
    EXPECT_EQ(Run({"add", "--group", "a", "--name", "x"}), kExitUsage);
    EXPECT_EQ(Get("a.txt"), "");
}

TEST_F(BookCommandsTest, ImportsExportsAndCountsTheRows) {
    ASSERT_EQ(Run({"add-group", "--group", "a"}), kExitDone);
    // 甲 and 乙 share a number, 丙 has only five digits, and the last row is blank.
    Sheet sheet{"Sheet1",
                {"姓名", "手机"},
                {{"甲", "13800000001"}, {"乙", "13800000001"}, {"丙", "12345"}, {"", ""}}};
    ASSERT_TRUE(SheetWriter::Write(m_home / "in.xls", {sheet}).ok);
    // A filtered import adds 1 row and skips 2, and the blank row is counted in neither. An
    // unfiltered import adds the other 3, so the export then writes 4 rows.
    EXPECT_EQ(Run({"import", "--group", "a", "--file", Path("in.xls"), "--filtered"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"added: 1\nskipped: 2\nmessage: 成功导入1个号码\n"));
    EXPECT_EQ(Run({"import", "--group", "a", "--file", Path("in.xls")}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"added: 3\nskipped: 0\nmessage: 成功导入3个号码\n"));
    EXPECT_EQ(Run({"import", "--group", "a", "--file", Path("none.xls")}), kExitRefused);

    EXPECT_EQ(Run({"export", "--group", "a", "--file", Path("out.xls")}), kExitDone);
    const std::string done = Utf8(u8"message: 导出文件成功！\n");
    EXPECT_EQ(m_out.str(), "file: " + Path("out.xls") + "\nrows: 4\n" + done);
    // Given a path without an extension, the export writes out.xls and reports a backup at
    // out.bak.
    EXPECT_EQ(Run({"export", "--group", "a", "--file", Path("out")}), kExitDone);
    EXPECT_EQ(m_out.str(),
              "file: " + Path("out.xls") + "\nrows: 4\nbackup: " + Path("out.bak") + "\n" + done);
}

TEST_F(BookCommandsTest, BacksUpAndRestoresAndRefusesACraftedBackup) {
    // A group name ending in .ini still works as a group. Its backup counts 2 entries for one
    // group with one card, and the file gets the .cmp extension.
    ASSERT_EQ(Run({"add-group", "--group", "a.ini"}), kExitDone);
    ASSERT_EQ(Run({"add", "--group", "a.ini", "--name", "x", "--mobile", "13800000001"}),
              kExitDone);
    EXPECT_EQ(Run({"backup", "--file", Path("b")}), kExitDone);
    EXPECT_EQ(m_out.str(), "entries: 2\n");
    const std::string saved = files::ReadFile(m_home / "b.cmp").value();

    ASSERT_EQ(Run({"remove-group", "--group", "a.ini"}), kExitDone);
    EXPECT_EQ(Run({"restore", "--file", Path("b.cmp")}), kExitDone);
    EXPECT_EQ(m_out.str(), "entries: 2\n");
    EXPECT_EQ(Run({"list", "--group", "a.ini"}), kExitDone);
    EXPECT_EQ(m_out.str().substr(m_out.str().find("count")), "count: 1\n");

    const std::string evil = "x.ini/../../Parameter/User.bin";
    // Appends one more entry to a valid backup. Its length byte counts the name plus its closing
    // NUL, and the name climbs out of the address book. The restore is refused as a whole and no
    // file appears outside it.
    const std::string crafted = saved + static_cast<char>(evil.size() + 1) + evil +
                                std::string(1, '\0') + std::string("\x01\0\0\0", 4) + "!";
    files::AtomicReplace(m_home / "evil.cmp", crafted);
    EXPECT_EQ(Run({"restore", "--file", Path("evil.cmp")}), kExitRefused);
    EXPECT_EQ(m_out.str(),
              Utf8(u8"error: 名片文件已损坏，未做任何还原！ an entry names a file outside "
                   u8"the address book\n"));
    EXPECT_FALSE(fs::exists(m_home / "Parameter" / "User.bin"));
    // A file that is not a backup is refused with its path named.
    files::AtomicReplace(m_home / "plain.cmp", "hello");
    EXPECT_EQ(Run({"restore", "--file", Path("plain.cmp")}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: not an address book backup: " + Path("plain.cmp") + "\n");
}

}  // namespace
}  // namespace mervane::cli
