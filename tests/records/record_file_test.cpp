/*
 * Writes send and received records through RecordWriter with a fixed clock and compares the exact
 * file bytes. It then reads the files back with RecordReader and lists them with RecordFolder. The
 * fixture creates the three record folders. WriterAt gives a writer whose file names and default
 * time all come from one 14-digit stamp. Hand-written record bytes test how the reader finds the
 * end of a message text that holds lines looking like section headings.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "records/record_folder.h"
#include "records/record_reader.h"
#include "records/record_writer.h"
#include "tests/support/program_folder.h"

namespace mervane {
namespace {

using test::ProgramFolder;

class RecordFileTest : public ::testing::Test {
protected:
    // The MMS folder sits one level deeper, at SendMMSFile/SendMMSFile. The folders must exist
    // before writing, as the failing-write test shows by removing one.
    void SetUp() override {
        for (const char* f : {"SendSMSFile", "SendMMSFile/SendMMSFile", "RecvSMSFile"})
            std::filesystem::create_directories(folder.File(f));
    }
    RecordWriter WriterAt(std::string stamp) {
        // The stamp is captured by value, so the lambda stays valid after WriterAt returns.
        return RecordWriter(folder.Path(), [stamp] { return stamp; });
    }
    ProgramFolder folder;
};

// Has its own time, three recipients with an empty middle name, a three-line text, a message id
// and an extension, so one record fills every SMS section.
SendRecord SmsRecord() {
    SendRecord r;
    r.kind = RecordKind::Sms;
    r.time14 = "20120821093005";
    r.count = 3;
    r.names = "张三,,李四";
    r.numbers = "13800138000,13900139000,13700137000";
    r.text = "第一行\r\n第二行\r\n第三行";
    r.msgid = "MID-77";
    r.extension = "8801";
    return r;
}

TEST_F(RecordFileTest, SendAndReceivedRecordsAreWrittenByteForByte) {
    const RecordWriter writer = WriterAt("20240102030405");
    const RecordWriter::Result sms = writer.WriteSendRecord(SmsRecord());
    ASSERT_TRUE(sms.ok) << sms.error;
    EXPECT_EQ(sms.fileName, "20240102030405_1.txt");
    // The size line is 22B: nine Chinese characters at two bytes each plus two CRLF pairs, 18 + 4.
    // The extension is written under [发送通道].
    EXPECT_EQ(folder.Read("SendSMSFile/20240102030405_1.txt"),
              "[Zorvant发送短信日志]\r\n[发送时间]\r\n2012-08-21 09:30:05\r\n[信息大小]\r\n"
              "22B\r\n[提交人数]\r\n3\r\n[接收人]\r\n张三,,李四\r\n[接收手机]\r\n"
              "13800138000,13900139000,13700137000\r\n[短信内容]\r\n第一行\r\n第二行\r\n第三行"
              "\r\n[MSGID]\r\nMID-77\r\n[发送通道]\r\n8801\r\n");

    // An MMS without a message id, no time given: the clock's time; 41 tenths of K round up.
    SendRecord mms;
    mms.kind = RecordKind::Mms;
    mms.mmsSizeTenthsKb = 41;
    mms.count = 1;
    mms.names = "";
    mms.numbers = "13800138000";
    mms.text = "晚报";
    ASSERT_TRUE(writer.WriteSendRecord(mms).ok);
    // An MMS file has no MSGID section and puts the text under the title heading. An empty channel
    // still writes its empty line.
    EXPECT_EQ(folder.Read("SendMMSFile/SendMMSFile/20240102030405_1.txt"),
              "[Zorvant发送彩信日志]\r\n[发送时间]\r\n2024-01-02 03:04:05\r\n[信息大小]\r\n5K\r\n"
              "[提交人数]\r\n1\r\n[接收人]\r\n\r\n[接收手机]\r\n13800138000\r\n[彩信标题]\r\n晚报"
              "\r\n[发送通道]\r\n\r\n");

    // The fields are number, text, 14-digit time and channel. The lookup turns the number into the
    // sender's name. 10B is four characters at two bytes plus one CRLF.
    const RecordWriter::Result recv = writer.WriteReceivedRecord(
        {"13800138000", "收到\r\n谢谢", "20240101120000", "2"},
        [](const std::string& number) { return number == "13800138000" ? "王五" : ""; });
    ASSERT_TRUE(recv.ok);
    EXPECT_EQ(folder.Read("RecvSMSFile/" + recv.fileName),
              "[Zorvant接收短信日志]\r\n[接收时间]\r\n2024-01-01 12:00:00\r\n[信息大小]\r\n10B\r\n"
              "[发送人]\r\n王五\r\n[发送手机]\r\n13800138000\r\n[短信内容]\r\n收到\r\n谢谢\r\n"
              "[接收通道]\r\n2\r\n");
}

TEST_F(RecordFileTest, LineBreaksInOneLineFieldsBecomeBlanks) {
    SendRecord r = SmsRecord();
    r.names = "甲\r\n乙";
    r.extension = "88\n01";
    r.msgid = "a\rb";
    // In names, extension and msgid, each CR and each LF becomes one blank, so CRLF becomes two.
    // Numbers and the multi-line text come back unchanged, and the extension reads back as
    // channel.
    const RecordWriter::Result written = WriterAt("20240102030405").WriteSendRecord(r);
    const auto back = RecordReader::Read(written.file, RecordKind::Sms);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->names, "甲  乙");
    EXPECT_EQ(back->numbers, r.numbers);
    EXPECT_EQ(back->msgid, "a b");
    EXPECT_EQ(back->channel, "88 01");
    EXPECT_EQ(back->text, r.text);
}

TEST_F(RecordFileTest, NamesCountOnPastTwentyWithinOneSecondAndSkipTakenNames) {
    // A name taken by someone else (another process) is passed over, never overwritten.
    folder.Write("SendSMSFile/20300101000000_3.txt", "theirs");
    const RecordWriter writer = WriterAt("20300101000000");
    std::vector<std::string> names;
    // Twenty-five writes land in one second. With _3 taken, the numbers run 1, 2, then 4 up to 26.
    for (int i = 0; i < 25; ++i) names.push_back(writer.WriteSendRecord(SmsRecord()).fileName);
    EXPECT_EQ(names[0], "20300101000000_1.txt");
    EXPECT_EQ(names[1], "20300101000000_2.txt");
    EXPECT_EQ(names[2], "20300101000000_4.txt");
    EXPECT_EQ(names[24], "20300101000000_26.txt");
    EXPECT_EQ(folder.Read("SendSMSFile/20300101000000_3.txt"), "theirs");
    // A new second starts at 1 again; nothing temporary is left behind.
    EXPECT_EQ(WriterAt("20300101000001").WriteSendRecord(SmsRecord()).fileName,
              "20300101000001_1.txt");
    // No file in the folder may have a name starting with a dot after these writes.
    for (const auto& e : std::filesystem::directory_iterator(folder.File("SendSMSFile")))
        EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(RecordFileTest, AWriteThatCannotHappenIsReported) {
    std::filesystem::remove_all(folder.File("RecvSMSFile"));
    // With RecvSMSFile removed the write must fail, and the error must name that folder. An empty
    // lookup is enough here.
    const RecordWriter::Result r =
        WriterAt("20240102030405").WriteReceivedRecord({"1", "x", "20240102030405", ""}, {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("RecvSMSFile"), std::string::npos) << r.error;
}

// Builds a send SMS record up to and including the text heading. `text` follows, then `tail`
// supplies whatever closing sections a case needs.
std::string SendFile(const std::string& text, const std::string& tail) {
    return "[Zorvant发送短信日志]\r\n[发送时间]\r\n2012-08-21 09:30:05\r\n[信息大小]\r\n5B\r\n"
           "[提交人数]\r\n2\r\n[接收人]\r\n甲,乙\r\n[接收手机]\r\n1,2\r\n[短信内容]\r\n" +
           text + tail;
}

TEST(RecordReaderTest, HandWrittenSendRecordsReadBack) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text, msgid, channel;
    };
    // The LF case puts the labels 1 to 6 where headings belong and still reads x as the text, so
    // fields are taken by line position, not by heading. When the closing sections are present,
    // the text runs up to the headings that start them, and earlier look-alike lines stay in the
    // text.
    const Case cases[] = {
        {"three lines", SendFile("a\r\nb\r\nc", "\r\n[发送通道]\r\n8801\r\n"), "a\r\nb\r\nc", "",
         "8801"},
        {"with msgid", SendFile("a", "\r\n[MSGID]\r\n99\r\n[发送通道]\r\n7\r\n"), "a", "99", "7"},
        {"LF line ends",
         "[Zorvant发送短信日志]\n1\nT\n2\nS\n3\nC\n4\nN\n5\nM\n6\nx\n[发送通道]\n3\n", "x", "",
         "3"},
        {"empty text and channel", SendFile("", "\r\n[发送通道]\r\n\r\n"), "", "", ""},
        // The message's own lines that look like sections stay in the text.
        {"text with a [MSGID] line",
         SendFile("x\r\n[MSGID]\r\ny", "\r\n[MSGID]\r\n42\r\n[发送通道]\r\n9\r\n"),
         "x\r\n[MSGID]\r\ny", "42", "9"},
        {"text with a [发送通道] line", SendFile("[发送通道]\r\nz", "\r\n[发送通道]\r\n9\r\n"),
         "[发送通道]\r\nz", "", "9"},
        // Without the closing sections the first such line ends the text, as it always did.
        {"cut short after msgid", SendFile("t\r\n[MSGID]\r\n5", ""), "t", "5", ""},
        {"cut short in the text", SendFile("t1\r\nt2", ""), "t1\r\nt2", "", ""},
    };
    for (const Case& c : cases) {
        const auto r = RecordReader::Parse(c.bytes, RecordKind::Sms);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->text, c.text) << c.what;
        EXPECT_EQ(r->msgid, c.msgid) << c.what;
        EXPECT_EQ(r->channel, c.channel) << c.what;
    }
    // cases[0] is parsed again to check the single-line fields that come before the text.
    const auto r = RecordReader::Parse(cases[0].bytes, RecordKind::Sms);
    EXPECT_EQ(r->time, "2012-08-21 09:30:05");
    EXPECT_EQ(r->size, "5B");
    EXPECT_EQ(r->count, "2");
    EXPECT_EQ(r->names, "甲,乙");
    EXPECT_EQ(r->numbers, "1,2");
    // Short files read with empty fields; another header is not a record of the kind.
    EXPECT_EQ(RecordReader::Parse("[Zorvant发送短信日志]\r\n[发送时间]\r\n", RecordKind::Sms)->time,
              "");
    // An SMS header parsed as MMS, a file without the header and an empty string all give no
    // record.
    EXPECT_FALSE(RecordReader::Parse(cases[0].bytes, RecordKind::Mms));
    EXPECT_FALSE(RecordReader::Parse("hello\r\n", RecordKind::Sms));
    EXPECT_FALSE(RecordReader::Parse("", RecordKind::Sms));
}

TEST(RecordReaderTest, HandWrittenReceivedRecordsReadBack) {
    const std::string head =
        "[Zorvant接收短信日志]\r\n[接收时间]\r\n2012-08-21 09:30:05\r\n[信息大小]\r\n3B\r\n"
        "[发送人]\r\n王五\r\n[发送手机]\r\n13800138000\r\n[短信内容]\r\n";
    // Each pair is the tail after the text heading, then the expected text and channel. Only the
    // final [接收通道] heading closes the text. A heading with nothing after it gives an empty
    // channel, and with no heading the whole tail is text.
    const std::pair<std::string, std::pair<std::string, std::string>> cases[] = {
        {"abc\r\n[接收通道]\r\n2\r\n", {"abc", "2"}},
        {"a\r\n[接收通道]\r\nb\r\n[接收通道]\r\n3\r\n", {"a\r\n[接收通道]\r\nb", "3"}},
        {"a\r\n[接收通道]\r\n", {"a", ""}},
        {"a\r\nb", {"a\r\nb", ""}},
    };
    for (const auto& [tail, expected] : cases) {
        const auto r = RecordReader::Parse(head + tail, RecordKind::Received);
        ASSERT_TRUE(r) << tail;
        EXPECT_EQ(r->text, expected.first) << tail;
        EXPECT_EQ(r->channel, expected.second) << tail;
        EXPECT_EQ(r->names, "王五");
        EXPECT_EQ(r->numbers, "13800138000");
        EXPECT_EQ(r->size, "3B");
    }
}

TEST_F(RecordFileTest, EveryWrittenRecordReadsBackWhole) {
    // Texts that end in a line break, or hold section-like lines, survive the round trip.
    const std::string texts[] = {
        "", "\r\n", "a\r\n", "[MSGID]", "x\r\n[发送通道]\r\n", "[MSGID]\r\n1\r\n[发送通道]\r\n2"};
    const RecordWriter writer = WriterAt("20240102030405");
    for (const std::string& text : texts) {
        // Each text is written with and without a message id, then again as a received record.
        // Each must read back byte for byte, with msgid empty when none was written.
        for (bool withId : {false, true}) {
            SendRecord r = SmsRecord();
            r.text = text;
            r.msgid = withId ? std::optional<std::string>("ID") : std::nullopt;
            const auto back = RecordReader::Read(writer.WriteSendRecord(r).file, RecordKind::Sms);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->text, text) << text << withId;
            EXPECT_EQ(back->msgid, withId ? "ID" : "") << text;
            EXPECT_EQ(back->channel, "8801") << text;
        }
        const auto recv = RecordReader::Read(
            writer.WriteReceivedRecord({"1", text, "20240101000000", "ch"}, {}).file,
            RecordKind::Received);
        ASSERT_TRUE(recv);
        EXPECT_EQ(recv->text, text);
        EXPECT_EQ(recv->channel, "ch");
    }
}

TEST_F(RecordFileTest, FolderListsTheNewestRecordsOlderFirst) {
    const std::string body = SendFile("t", "\r\n[发送通道]\r\n\r\n");
    folder.Write("SendSMSFile/20240101000000_2.txt", body);
    folder.Write("SendSMSFile/20240101000000_10.txt", body);
    folder.Write("SendSMSFile/20231231235959_1.txt", body);
    folder.Write("SendSMSFile/20240102000000_1.txt", "not a record\r\n");
    folder.Write("SendSMSFile/.hidden.txt", body);
    folder.Write("SendSMSFile/notes.doc", body);
    std::filesystem::create_directories(folder.File("SendSMSFile/dir.txt"));
    const RecordFolder sms(folder.Path(), RecordKind::Sms);
    // Names order by stamp, then by the counter as a number, so _2 comes before _10. The four
    // stamped .txt files are listed, even the one holding no record, while .hidden.txt, notes.doc
    // and the directory dir.txt are not.
    EXPECT_EQ(sms.FileNames(),
              (std::vector<std::string>{"20231231235959_1.txt", "20240101000000_2.txt",
                                        "20240101000000_10.txt", "20240102000000_1.txt"}));
    // The newest two records: the non-record is passed over.
    std::vector<std::string> newest;
    for (const RecordEntry& e : sms.Newest(2)) newest.push_back(e.fileName);
    EXPECT_EQ(newest, (std::vector<std::string>{"20240101000000_2.txt", "20240101000000_10.txt"}));
    // Newest(0) returns all three readable records. The received folder exists but is empty.
    EXPECT_EQ(sms.Newest(0).size(), 3u);
    EXPECT_TRUE(RecordFolder(folder.Path(), RecordKind::Received).Newest(0).empty());
}

}  // namespace
}  // namespace mervane
