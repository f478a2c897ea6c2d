/*
 * Drives the records command family against a scratch program folder seeded with two SMS records,
 * one MMS record and one received record, then checks the list, show and export output line by
 * line. SetUp writes every record through RecordWriter with a clock that returns that record's own
 * stamp, which is why each file is named after its stamp with a _1 suffix. Run clears both streams
 * and prepends --home and the records family to each argument list, so each check sees only the
 * latest command's output.
 */
#include "cli/records_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/command_family.h"
#include "records/record_writer.h"
#include "tests/cli/cli_home.h"

namespace mervane::cli {
namespace {

// The test sources are compiled to GBK; the command line speaks UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class RecordsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"SendSMSFile", "SendMMSFile/SendMMSFile", "RecvSMSFile"})
            std::filesystem::create_directories(m_home / f);
        Write(RecordKind::Sms, "20240101090000", "张三,李四", "13800138000,13900139000",
              "你好\r\n再见", "MID1");
        // Six names and numbers on one record give the list a count of 6; its text is two GBK
        // characters, which the list shows as 4B.
        Write(RecordKind::Sms, "20240102090000", "甲,乙,丙,丁,戊,己", "1,2,3,4,5,6", "六人", {});
        Write(RecordKind::Mms, "20240103090000", "", "13700137000", "晚报", "M9");
        RecordWriter(m_home, [] { return std::string("20240104090000"); })
            .WriteReceivedRecord({"13800138000", "收到", "20240104090000", "2"},
                                 [](const std::string&) { return std::string("张三"); });
    }
    void Write(RecordKind kind, const std::string& stamp, const std::string& names,
               const std::string& numbers, const std::string& text,
               std::optional<std::string> msgid) {
        SendRecord r;
        r.kind = kind;
        r.time14 = stamp;
        // 200 tenths of a kilobyte appear in the MMS export row as 20K.
        r.mmsSizeTenthsKb = 200;
        // The recipient count is one more than the number of commas, so "1,2,3,4,5,6" gives 5 + 1
        // = 6, and a single number gives 1.
        r.count = static_cast<int>(std::count(numbers.begin(), numbers.end(), ',')) + 1;
        r.names = names;
        r.numbers = numbers;
        r.text = text;
        r.msgid = msgid;
        r.extension = "01";
        ASSERT_TRUE(RecordWriter(m_home, [stamp] { return stamp; }).WriteSendRecord(r).ok);
    }
    int Run(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        args.insert(args.begin(), {"--home", m_home.string(), "records"});
        return RunCommandLine(args, m_home, m_out, m_err);
    }

    test::CliHome m_folder{"mervane_records_cli_"};
    // Declared after m_folder, so m_folder is already built when its Path() initialises this
    // member.
    const std::filesystem::path m_home = m_folder.Path();
    std::ostringstream m_out, m_err;
};

TEST_F(RecordsCommandsTest, ListsRecordsNewestFirst) {
    EXPECT_EQ(Run({"list", "--kind", "sms"}), kExitDone);
    // Sizes are GBK byte counts: 六人 is 2 × 2 = 4B, and 你好\r\n再见 is 4 × 2 + 2 = 10B. CR and LF come
    // out as the escapes \r and \n, so each record stays on one line, and the MMS record is left
    // out of the sms kind.
    EXPECT_EQ(m_out.str(),
              Utf8(u8"record: 20240102090000_1.txt\t2024-01-02 09:00:00\t4B\t6\t甲,乙,丙,丁,戊,己\t"
                   u8"1,2,3,4,5,6\t六人\n"
                   u8"record: 20240101090000_1.txt\t2024-01-01 09:00:00\t10B\t2\t张三,李四\t"
                   u8"13800138000,13900139000\t你好\\r\\n再见\n"
                   u8"count: 2\n"));
    EXPECT_EQ(Run({"list", "--kind", "sms", "--limit", "1"}), kExitDone);
    EXPECT_EQ(m_out.str().substr(m_out.str().rfind("count")), "count: 1\n");
    // The received record has no recipient count, so that column is empty, and its name comes from
    // the lookup passed to WriteReceivedRecord.
    EXPECT_EQ(Run({"list", "--kind", "received"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"record: 20240104090000_1.txt\t2024-01-04 09:00:00\t4B\t\t张三\t"
                                u8"13800138000\t收到\ncount: 1\n"));
}

TEST_F(RecordsCommandsTest, ShowsOneRecord) {
    EXPECT_EQ(Run({"show", "--kind", "sms", "--file", "20240101090000_1.txt"}), kExitDone);
    EXPECT_EQ(m_out.str(), Utf8(u8"time: 2024-01-01 09:00:00\nsize: 10B\ncount: 2\n"
                                u8"names: 张三,李四\nnumbers: 13800138000,13900139000\n"
                                u8"text: 你好\\r\\n再见\nmsgid: MID1\nchannel: 01\n"));
    // The file exists only among the SMS records, so asking for it as MMS is refused.
    EXPECT_EQ(Run({"show", "--kind", "mms", "--file", "20240101090000_1.txt"}), kExitRefused);
    EXPECT_EQ(m_out.str(), "error: not a record of this kind: 20240101090000_1.txt\n");
    // A relative path that climbs into another kind's folder is refused too.
    EXPECT_EQ(Run({"show", "--kind", "sms", "--file", "../RecvSMSFile/20240104090000_1.txt"}),
              kExitRefused);
    EXPECT_EQ(Run({"show", "--kind", "fax", "--file", "x"}), kExitUsage);
}

TEST_F(RecordsCommandsTest, ExportsKindsAndDays) {
    if (system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-xlrd is not installed";
    const std::string file = (m_home / "send").string();
    // --from 20240102 drops the 2024-01-01 record and leaves the SMS of 01-02 and the MMS of
    // 01-03; a name given without an extension gets .xls added.
    EXPECT_EQ(Run({"export", "--kind", "mms,sms", "--file", file, "--from", "20240102"}),
              kExitDone);
    EXPECT_EQ(m_out.str(), "file: " + file + ".xls\nrows: 2\n");
    const std::string dump = m_home.string() + "/dump.txt";
    // xlrd reads the workbook back and writes its first sheet with cells joined by | and rows
    // joined by newlines, so the exported cells can be compared as plain text.
    ASSERT_EQ(system(("/usr/bin/python3 -c \"import sys, xlrd\n"
                      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                      "open(sys.argv[2], 'w', encoding='utf-8').write('\\n'.join('|'.join("
                      "s.row_values(r)) for r in range(s.nrows)))\" " +
                      file + ".xls " + dump)
                         .c_str()),
              0);
    std::ostringstream read;
    read << std::ifstream(dump).rdbuf();
    EXPECT_EQ(read.str(),
              Utf8(u8"编号|信息类型|接收人|接收手机|接收人数|彩信标题/"
                   u8"短信内容|信息大小|发送时间|发送通道\n"
                   u8"1|短信|甲,乙,丙,丁,戊,己|1,2,3,4,5,6|6|六人|4B|2024-01-02 09:00:00|01\n"
                   u8"2|彩信||13700137000|1|晚报|20K|2024-01-03 09:00:00|01"));

    // The only received record is from 2024-01-04, which is after --to 20240103, so no rows are
    // written; an explicit .csv name is kept as given.
    EXPECT_EQ(Run({"export", "--kind", "received", "--file", file + ".csv", "--to", "20240103"}),
              kExitDone);
    EXPECT_EQ(m_out.str(), "file: " + file + ".csv\nrows: 0\n");
    // Received records cannot be exported together with sent kinds, a seven-digit day is a usage
    // error, and a folder that does not exist is refused.
    EXPECT_EQ(Run({"export", "--kind", "sms,received", "--file", file}), kExitUsage);
    EXPECT_EQ(Run({"export", "--kind", "sms", "--file", file, "--from", "2024013"}), kExitUsage);
    EXPECT_EQ(Run({"export", "--kind", "sms", "--file", "/no/such/folder/x.xls"}), kExitRefused);
}

}  // namespace
}  // namespace mervane::cli
