/*
 * Drives the records page through the dialog. Records are written with RecordWriter into a program
 * folder, and the page is entered through movie commands. List, check and text state is read back
 * from the dialog's controls, while a scripted UI answers prompts, menus and file dialogs. The
 * tests cover both lists and their filters, sorting, deletion, the detail window, popup menus,
 * .xls export read back by python3-xlrd, the cap on a full folder, and rows added by the reply
 * poll.
 */
#include "records/records_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/gbk.h"
#include "records/record_writer.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

// Our .xls as python3-xlrd reads it: rows by \x1e, cells by \x1f, converted back to GBK.
std::optional<std::string> ReadWithXlrd(const std::filesystem::path& file) {
    // The sheet name comes first, then each row's cells joined by \x1f, with rows separated by
    // \x1e, so a whole sheet compares as one string.
    const std::string command =
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "rows = [s.name] + ['\\x1f'.join(s.cell_value(r, c) for c in range(s.ncols)) "
        "for r in range(s.nrows)]\n"
        "sys.stdout.buffer.write('\\x1e'.join(rows).encode('utf-8'))\" '" +
        file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    // A non-zero exit from python, as when xlrd cannot open the file, gives nullopt.
    if (pclose(pipe) != 0) return std::nullopt;
    return gbk::FromUtf8(out);
}

class RecordsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dlg.AttachRoom(RoomId::Records, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
    }

    RecordWriter::Result Send(RecordKind kind, const std::string& stamp, const std::string& names,
                              const std::string& numbers, const std::string& text,
                              const std::string& time14) {
        SendRecord r;
        r.kind = kind;
        r.time14 = time14;
        r.mmsSizeTenthsKb = 123;
        // The recipient count is commas + 1, so eight numbers give 8. 123 tenths of K show as 13K
        // on MMS rows.
        r.count = static_cast<int>(std::count(numbers.begin(), numbers.end(), ',')) + 1;
        r.names = names;
        r.numbers = numbers;
        r.text = text;
        r.extension = "88";
        // Each call builds a new writer. Several sends in one stamp still get increasing names,
        // because names already taken are skipped.
        return RecordWriter(folder.Path(), [stamp] { return stamp; }).WriteSendRecord(r);
    }
    RecordWriter::Result Receive(const std::string& stamp, const std::string& number,
                                 const std::string& text) {
        // The stamp serves as both the clock and the record's time, and the channel is 5. Only
        // number 139 has a name.
        return RecordWriter(folder.Path(), [stamp] { return stamp; })
            .WriteReceivedRecord({number, text, stamp, "5"},
                                 [](const std::string& n) { return n == "139" ? "王五" : ""; });
    }

    const ListModel& List(int id) { return dlg.Controls().Get(id).list; }
    std::vector<std::string> Column(int id, int column) {
        std::vector<std::string> cells;
        for (const ListRow& row : List(id).rows) cells.push_back(row.cells.at(column));
        return cells;
    }
    // The page learns of the new selection through a ListSelChanged event, as after a user's
    // click.
    void Select(int id, std::vector<int> rows) {
        dlg.Controls().InputListSelection(id, rows);
        dlg.OnControlEvent({ControlEvent::Type::ListSelChanged, id});
    }
    // For a list, index is the clicked column header. Buttons and checks use -1.
    void Click(int id, int index = -1) {
        dlg.OnControlEvent({ControlEvent::Type::Clicked, id, index});
    }

    // Members are built in this order: dlg needs ui and folder, and page needs dlg.
    ProgramFolder folder;
    ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    RecordsPage page{dlg};
};

TEST_F(RecordsPageTest, StatusListShowsBothKindsThroughItsTwoFilters) {
    Send(RecordKind::Sms, "20240101000001", "甲,乙,丙,丁,戊,己,庚,辛", "1,2,3,4,5,6,7,8", "早安",
         "20240101000001");
    Send(RecordKind::Mms, "20240101000002", "甲", "1", "晚报", "20240101000002");
    // IDF_STATUSINFO enters the send-record page and fills its list from both send folders.
    dlg.OnMovieCommand("IDF_STATUSINFO", "");

    const ListModel& list = List(ctl::kSendRecordList);
    ASSERT_EQ(list.rows.size(), 2u);
    // Names and numbers are cut after the fifth comma, and the count cell shows 8. 早安 is 4B, the
    // last cell is the file name, and data holds the row index.
    EXPECT_EQ(
        list.rows[0].cells,
        (std::vector<std::string>{"1", "短信", "甲,乙,丙,丁,戊,...", "1,2,3,4,5,...", "8", "早安",
                                  "4B", "2024-01-01 00:00:01", "88", "20240101000001_1.txt"}));
    EXPECT_EQ(list.rows[1].cells[1], "彩信");
    EXPECT_EQ(list.rows[1].cells[6], "13K");
    EXPECT_EQ(list.rows[1].data, 1);
    // Columns from the client width 766: a = 76.
    ASSERT_EQ(list.columns.size(), 10u);
    EXPECT_EQ(list.columns[0].title, "编号");
    EXPECT_EQ(list.columns[0].width, 44);
    EXPECT_EQ(list.columns[5].width, 182);
    EXPECT_EQ(list.columns[9].width, 156);
    EXPECT_EQ(list.columns[4].align, ColumnAlign::Right);
    EXPECT_EQ(List(ctl::kRecvList).columns[4].width, 324);

    // Both filter checks start set. Clearing SMS leaves only MMS rows, clearing MMS too leaves
    // none, and setting SMS again shows only SMS.
    EXPECT_EQ(dlg.Controls().Check(ctl::kShowSmsRecords), 1);
    Click(ctl::kShowSmsRecords);
    EXPECT_EQ(dlg.Controls().Check(ctl::kShowSmsRecords), 0);
    EXPECT_EQ(Column(ctl::kSendRecordList, 1), std::vector<std::string>{"彩信"});
    Click(ctl::kShowMmsRecords);
    EXPECT_TRUE(List(ctl::kSendRecordList).rows.empty());
    Click(ctl::kShowSmsRecords);
    EXPECT_EQ(Column(ctl::kSendRecordList, 1), std::vector<std::string>{"短信"});
}

TEST_F(RecordsPageTest, HeaderClicksSortAndTheFirstClickOnSendTimeIsDescending) {
    Send(RecordKind::Sms, "20240101000001", "", "1", "abcdefghi", "20240101000001");  // 9B
    Send(RecordKind::Sms, "20240101000002", "", "1", "a", "20240101000003");
    Send(RecordKind::Mms, "20240101000003", "", "1", "x", "20240101000002");  // 13K
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    // Column 7 starts ascending, so the first header click sorts by send time descending. The
    // numbering cells are rewritten 1, 2, 3 in the new order.
    Click(ctl::kSendRecordList, 7);
    EXPECT_EQ(Column(ctl::kSendRecordList, 7),
              (std::vector<std::string>{"2024-01-01 00:00:03", "2024-01-01 00:00:02",
                                        "2024-01-01 00:00:01"}));
    EXPECT_EQ(Column(ctl::kSendRecordList, 0), (std::vector<std::string>{"1", "2", "3"}));
    Click(ctl::kSendRecordList, 7);
    EXPECT_EQ(Column(ctl::kSendRecordList, 7).front(), "2024-01-01 00:00:01");
    Click(ctl::kSendRecordList, 6);
    // Sizes ascend with bytes before K: 1B, 9B, 13K.
    EXPECT_EQ(Column(ctl::kSendRecordList, 6), (std::vector<std::string>{"1B", "9B", "13K"}));
    // Entering the page again rebuilds the list: the next click on send time is descending again.
    dlg.OnMovieCommand("IDF_RECVINFO", "");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    Click(ctl::kSendRecordList, 7);
    EXPECT_EQ(Column(ctl::kSendRecordList, 7).front(), "2024-01-01 00:00:03");
}

TEST_F(RecordsPageTest, DeletingAsksThenRemovesFilesAndRenumbers) {
    // Five records, one per second, each with an empty time, so each takes its stamp's time.
    for (int i = 1; i <= 5; ++i)
        Send(RecordKind::Sms, "2024010100000" + std::to_string(i), "", "1", "t", "");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    // Rows 0, 2 and 3 are the files of seconds 1, 3 and 4. The first answer, No, must leave all
    // five rows.
    Select(ctl::kSendRecordList, {0, 2, 3});
    ui.messageAnswers = {kIdNo};
    Click(ctl::kSendRecordDelete);
    EXPECT_EQ(List(ctl::kSendRecordList).rows.size(), 5u);
    ui.messageAnswers = {kIdYes};
    Click(ctl::kSendRecordDelete);
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"您确定要删除选定的信息吗?", "您确定要删除选定的信息吗?"}));
    // The two remaining rows are renumbered 1 and 2.
    EXPECT_EQ(Column(ctl::kSendRecordList, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(ctl::kSendRecordList, 9),
              (std::vector<std::string>{"20240101000002_1.txt", "20240101000005_1.txt"}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("SendSMSFile/20240101000001_1.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder.File("SendSMSFile/20240101000002_1.txt")));

    // Received rows keep their numbers; nothing selected asks nothing.
    for (int i = 1; i <= 3; ++i) Receive("2024010100000" + std::to_string(i), "138", "r");
    dlg.OnMovieCommand("IDF_RECVINFO", "");
    ui.messages.clear();
    Click(ctl::kRecvDelete);
    EXPECT_TRUE(ui.messages.empty());
    Select(ctl::kRecvList, {1});
    ui.messageAnswers = {kIdYes};
    Click(ctl::kRecvDelete);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"确定要删除选定的信息吗?"});
    // Received numbering cells keep 1 and 3 after the middle row goes, yet the second row's data
    // becomes 1. The received prompt also differs from the send prompt.
    EXPECT_EQ(Column(ctl::kRecvList, 0), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(List(ctl::kRecvList).rows[1].data, 1);
}

TEST_F(RecordsPageTest, ARecordWhoseFileCannotBeDeletedKeepsItsRow) {
    Send(RecordKind::Sms, "20240101000001", "", "1", "t", "");
    Send(RecordKind::Sms, "20240101000002", "", "1", "t", "");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    // Something that cannot be unlinked now stands under the first record's name.
    std::filesystem::remove(folder.File("SendSMSFile/20240101000001_1.txt"));
    folder.Write("SendSMSFile/20240101000001_1.txt/inside", "x");
    Select(ctl::kSendRecordList, {0, 1});
    ui.messageAnswers = {kIdYes};
    Click(ctl::kSendRecordDelete);
    EXPECT_EQ(Column(ctl::kSendRecordList, 9), std::vector<std::string>{"20240101000001_1.txt"});
    EXPECT_FALSE(std::filesystem::exists(folder.File("SendSMSFile/20240101000002_1.txt")));
}

TEST_F(RecordsPageTest, TheDetailWindowShowsTheRecord) {
    Send(RecordKind::Sms, "20240101000001", "甲", "1", "你好\r\n再见", "20240101000001");
    Receive("20240101000002", "139", "回复\r\n内容");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");

    // A selection shows nothing while the window is hidden; a double click shows it.
    Select(ctl::kSendRecordList, {0});
    EXPECT_EQ(dlg.Controls().Text(ctl::kBrowseMsgWindow), "");
    dlg.OnControlEvent({ControlEvent::Type::DoubleClick, ctl::kSendRecordList, 0});
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    // Send details use [ ] headings and have no MSGID section when the record has no id. 10B is
    // four characters at two bytes plus one CRLF.
    EXPECT_EQ(
        dlg.Controls().Text(ctl::kBrowseMsgWindow),
        "[发送时间]\r\n2024-01-01 00:00:01\r\n[信息大小]\r\n10B\r\n[提交人数]\r\n1\r\n"
        "[接收人]\r\n甲\r\n[接收手机]\r\n1\r\n[短信内容]\r\n你好\r\n再见\r\n[发送通道]\r\n88\r\n");
    EXPECT_EQ(dlg.Controls().Check(ctl::kBrowseMsgWindow), 0);  // no clear button

    // Switching to the received page hides the window. There a selection fills the window's text
    // even while it stays hidden, and clears the StatusInfo2 notice. Menu command 2103 then shows
    // the window.
    dlg.OnMovieCommand("IDF_RECVINFO", "");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    dlg.Movie().SetVariable("StatusInfo2", "提示：收到1条新短信！");
    Select(ctl::kRecvList, {0});
    EXPECT_EQ(dlg.Controls().Text(ctl::kBrowseMsgWindow),
              "【发送人】\r\n王五\r\n【发送手机】\r\n139\r\n【短信内容】\r\n回复\r\n内容");
    EXPECT_EQ(dlg.Movie().Variable("StatusInfo2"), "");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));
    dlg.OnMenuCommand(2103);
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kBrowseMsgWindow));

    // A row of type MMS is headed by the subject.
    RecordEntry entry{"x.txt", {}};
    entry.record.names = "赵";
    entry.record.numbers = "137";
    entry.record.text = "标题";
    page.AddReceivedRow(entry);
    // Changing only the type cell to 彩信 is enough to switch the last heading to the title.
    dlg.Controls().List(ctl::kRecvList).rows.back().cells[1] = "彩信";
    dlg.OnControlEvent({ControlEvent::Type::DoubleClick, ctl::kRecvList, 1});
    EXPECT_EQ(dlg.Controls().Text(ctl::kBrowseMsgWindow),
              "【发送人】\r\n赵\r\n【发送手机】\r\n137\r\n【彩信标题】\r\n标题");
}

TEST_F(RecordsPageTest, PopupMenusOfferTheirCommands) {
    Send(RecordKind::Sms, "20240101000001", "", "1", "t", "");
    Send(RecordKind::Sms, "20240101000002", "", "1", "t", "");
    Receive("20240101000002", "139", "r");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    // The send list offers its menu only when a row is selected.
    dlg.OnControlEvent({ControlEvent::Type::ContextMenu, ctl::kSendRecordList, 0});
    EXPECT_TRUE(ui.menus.empty());
    Select(ctl::kSendRecordList, {0});
    // Menu answer 2117 selects every row, here 0 and 1.
    ui.menuAnswers = {2117};
    dlg.OnControlEvent({ControlEvent::Type::ContextMenu, ctl::kSendRecordList, 0});
    ASSERT_EQ(ui.menus.size(), 1u);
    std::vector<std::pair<int, std::string>> items;
    for (const MenuItem& m : ui.menus[0]) items.emplace_back(m.id, m.text);
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{2117, "选择全部信息"},
                                                               {0, ""},
                                                               {1067, "删除"},
                                                               {2108, "导出选定消息"},
                                                               {2109, "导出全部消息"}}));
    EXPECT_EQ(List(ctl::kSendRecordList).SelectedRows(), (std::vector<int>{0, 1}));

    dlg.OnMovieCommand("IDF_RECVINFO", "");
    // The received list opens its menu with no row selected. It offers eight entries, one of them
    // with id 0.
    dlg.OnControlEvent({ControlEvent::Type::ContextMenu, ctl::kRecvList, 0});
    ASSERT_EQ(ui.menus.size(), 2u);
    std::vector<int> ids;
    for (const MenuItem& m : ui.menus[1]) ids.push_back(m.id);
    EXPECT_EQ(ids, (std::vector<int>{2118, 0, 2103, 2104, 2105, 1072, 2114, 2115}));
}

TEST_F(RecordsPageTest, ExportWritesTheShownColumnsWithFullNames) {
    // The test is skipped where python3 cannot import xlrd, since the sheet is read back through
    // it.
    if (system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-xlrd is not installed";
    Send(RecordKind::Sms, "20240101000001", "甲,乙,丙,丁,戊,己,庚,辛", "1,2,3,4,5,6,7,8", "早安",
         "20240101000001");
    Send(RecordKind::Mms, "20240101000002", "甲", "1", "晚报", "20240101000002");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");

    // Selected rows: nothing selected, nothing asked.
    dlg.OnMenuCommand(2108);
    EXPECT_TRUE(ui.messages.empty());
    Select(ctl::kSendRecordList, {0});
    const std::filesystem::path file = folder.File("out");
    // The answer has no extension, and the file is written as out.xls.
    ui.fileAnswers = {file.string()};
    dlg.OnMenuCommand(2108);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"导出文件成功！"});
    const auto sheet = ReadWithXlrd(folder.File("out.xls"));
    ASSERT_TRUE(sheet);
    // The export holds the full names and numbers, not the cut display text. It leaves out the
    // file-name column: nine columns against the list's ten.
    EXPECT_EQ(*sheet,
              "Sheet1\x1e"
              "编号\x1f信息类型\x1f接收人\x1f接收手机\x1f接收人数\x1f彩信标题/短信内容\x1f信息大小"
              "\x1f发送时间\x1f发送通道\x1e"
              "1\x1f短信\x1f甲,乙,丙,丁,戊,己,庚,辛\x1f"
              "1,2,3,4,5,6,7,8\x1f"
              "8\x1f早安\x1f"
              "4B\x1f"
              "2024-01-01 00:00:01\x1f"
              "88");

    // All received rows; a cancelled dialog says nothing; a failed write says so.
    Receive("20240101000002", "139", "回复");
    dlg.OnMovieCommand("IDF_RECVINFO", "");
    ui.messages.clear();
    // With no file answer left the dialog counts as cancelled and no message appears. A path in a
    // missing folder then gives the failure message.
    dlg.OnMenuCommand(2115);
    EXPECT_TRUE(ui.messages.empty());
    ui.fileAnswers = {folder.File("no/such/folder/x.xls").string()};
    dlg.OnMenuCommand(2115);
    ui.fileAnswers = {folder.File("recv.xls").string()};
    dlg.OnMenuCommand(2115);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"导出文件失败！", "导出文件成功！"}));
    // The received export likewise drops its file-name column, keeping eight of nine.
    EXPECT_EQ(*ReadWithXlrd(folder.File("recv.xls")),
              "Sheet1\x1e"
              "编号\x1f信息类型\x1f发信人\x1f发送手机\x1f彩信标题/短信内容\x1f信息大小\x1f接收时间"
              "\x1f接收通道\x1e"
              "1\x1f短信\x1f王五\x1f"
              "139\x1f回复\x1f"
              "4B\x1f"
              "2024-01-01 00:00:02\x1f"
              "5");
}

TEST_F(RecordsPageTest, AFullFolderShowsItsNewestRecordsAndLeavesRoomForTheOtherKind) {
    // 5003 SMS in one second get _1 to _5003. The list keeps the newest 5000, _4 to _5003, and the
    // one MMS row still follows, 5001 rows in all.
    for (int i = 0; i < 5003; ++i) Send(RecordKind::Sms, "20240101000000", "", "1", "t", "");
    Send(RecordKind::Mms, "20240101000000", "", "1", "m", "");
    dlg.OnMovieCommand("IDF_STATUSINFO", "");
    const ListModel& list = List(ctl::kSendRecordList);
    ASSERT_EQ(list.rows.size(), 5001u);
    EXPECT_EQ(list.rows.front().cells[9], "20240101000000_4.txt");
    EXPECT_EQ(list.rows[4999].cells[9], "20240101000000_5003.txt");
    EXPECT_EQ(list.rows.back().cells[1], "彩信");
}

TEST_F(RecordsPageTest, TheReplyPollAddsRowsWithoutReadingTheFolder) {
    Receive("20240101000001", "139", "一");
    dlg.OnMovieCommand("IDF_RECVINFO", "");
    const RecordWriter::Result written = Receive("20240101000002", "139", "二");
    // AddReceivedRow appends from the written entry without rereading RecvSMSFile. The row is
    // numbered 2 with data 1, and the sender's name comes from the record.
    page.AddReceivedRow({written.fileName, written.record});
    ASSERT_EQ(List(ctl::kRecvList).rows.size(), 2u);
    EXPECT_EQ(List(ctl::kRecvList).rows[1].cells,
              (std::vector<std::string>{"2", "短信", "王五", "139", "二", "2B",
                                        "2024-01-01 00:00:02", "5", "20240101000002_1.txt"}));
    EXPECT_EQ(List(ctl::kRecvList).rows[1].data, 1);
}

}  // namespace
}  // namespace mervane
