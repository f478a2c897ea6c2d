/*
 * Tests the SMS compose page through the window's controls. It covers the plain editor's counting
 * and limit, and the type combo that swaps plain and personalised controls. It also covers the
 * personalised settings and their ranges, compiling a template against a workbook into a list or a
 * text, and the compiled list's menu. Phrase insertion and the send-time radios close it. The
 * fixture attaches only this page and opens it with IDF_SENDSMS. Tests reach it by typing into
 * controls and firing the events the window would fire. Several tests check that an edit clears
 * the matching SendGuards flag.
 */
#include "messaging/sms_compose_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_names.h"
#include "messaging/send_guards.h"
#include "sheets/sheet_writer.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

class SmsComposePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("Parameter/blackword.txt", "坏词\r\n");
        dlg.AttachRoom(RoomId::SmsCompose, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        dlg.OnMovieCommand("IDF_SENDSMS", "");
        ui.messages.clear();
    }
    // index defaults to -1 for events that concern no list row or combo entry.
    void Event(ControlEvent::Type type, int id, int index = -1) {
        dlg.OnControlEvent({type, id, index});
    }
    // Type sends TextChanged, which the page checks at once; Setting sends FocusLost, which is
    // when numeric settings are accepted or put back.
    void Type(int id, const std::string& text) {
        dlg.Controls().InputText(id, text);
        Event(ControlEvent::Type::TextChanged, id);
    }
    void Setting(int id, const std::string& text) {
        dlg.Controls().InputText(id, text);
        Event(ControlEvent::Type::FocusLost, id);
    }
    void ChooseType(int index) {
        // This is the combo index, not the type number: index 2 gives SmsType 3.
        Event(ControlEvent::Type::ComboSelected, ctl::kSmsTypeCombo, index);
    }
    bool Shown(int id) { return dlg.Controls().Visible(id); }
    std::string Text(int id) { return dlg.Controls().Text(id); }
    std::string Var(const char* name) { return dlg.Movie().Variable(name); }
    std::string Status() { return dlg.PageStatus(kPageSms); }

    // A personalised workbook (every cell text) with the sheet "Sheet1", chosen on the page.
    void Workbook(const std::vector<std::vector<std::string>>& rows) {
        // The header row names the columns that #…# fields in a template refer to; the second
        // column holds the phone numbers.
        Sheet sheet{"Sheet1", {"姓名", "手机", "金额"}, rows};
        const auto file = folder.File("people.xls");
        ASSERT_TRUE(SheetWriter::Write(file, {sheet}, SheetWriter::Backup::None).ok);
        // The file dialog opened by IDF_SMSSELECTEXCELFILE takes its answer from this queue, as a
        // GBK name.
        ui.fileAnswers.push_back(files::GbkName(file));
        dlg.OnMovieCommand("IDF_SMSSELECTEXCELFILE", "");
    }
    void Compile(const std::string& templateText) {
        Type(ctl::kSmsTemplateEditor, templateText);
        // The template must be typed before this command, which compiles it against the chosen
        // workbook.
        dlg.OnMovieCommand("IDF_SMSBROWSEEXCELFILE", "");
    }
    std::vector<std::vector<std::string>> ListRows() {
        std::vector<std::vector<std::string>> rows;
        for (const ListRow& row : dlg.Controls().Get(ctl::kCompiledList).list.rows)
            rows.push_back(row.cells);
        return rows;
    }
    std::vector<int> Selected() {
        return dlg.Controls().Get(ctl::kCompiledList).list.SelectedRows();
    }

    test::ProgramFolder folder;
    test::ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    SendGuards guards;
    SmsComposePage page{dlg, guards};
};

TEST_F(SmsComposePageTest, TheRegularTextIsCountedAndHeldToItsLimit) {
    guards.sms = true;
    // 600 ASCII characters fit the limit of 1000 for text with no Chinese character, and the edit
    // clears the SMS guard.
    Type(ctl::kSmsTextEditor, std::string(600, 'a'));
    EXPECT_EQ(Var("m_SMSText"), "(600/1000)");
    EXPECT_EQ(Status(), "【英文短信】 共600字");
    EXPECT_FALSE(guards.sms);

    // One Chinese character drops the limit to 500: the change is taken back.
    Type(ctl::kSmsTextEditor, std::string(600, 'a') + "中");
    // 601 characters with one Chinese character exceed the limit of 500. So the editor goes back
    // to the old text, with the caret at its end (600).
    EXPECT_EQ(Text(ctl::kSmsTextEditor), std::string(600, 'a'));
    EXPECT_EQ(dlg.Controls().Get(ctl::kSmsTextEditor).selStart, 600);
    EXPECT_EQ(Status(), "【英文短信】 共600字");

    Type(ctl::kSmsTextEditor, "你好 world");
    // Two Chinese characters, a space and five letters count as 8, against the limit of 500.
    EXPECT_EQ(Var("m_SMSText"), "(8/500)");
    EXPECT_EQ(Status(), "【中文短信】 共8字");
}

TEST_F(SmsComposePageTest, EachTypeShowsItsControls) {
    EXPECT_TRUE(Shown(ctl::kSmsTextEditor));
    EXPECT_FALSE(Shown(ctl::kSmsTemplateEditor));

    ChooseType(2);
    EXPECT_EQ(dlg.SmsType(), 3);
    EXPECT_EQ(Var("m_SMSType"), "3");
    EXPECT_EQ(Var("m_SMSText"), "");
    EXPECT_EQ(Status(), "【个性短信】一对#之间字段为可变参数");
    for (int id :
         {ctl::kSmsTemplateEditor, ctl::kPhoneColumn, ctl::kStartRow, ctl::kEndRow,
          ctl::kPersonalSheet, ctl::kPersonalFile, ctl::kPersonalFrame, ctl::kCompiledText})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(ctl::kSmsTextEditor));
    EXPECT_FALSE(Shown(ctl::kCompiledList));

    // Once a phone column is set, the compiled output is a list instead of a text.
    Setting(ctl::kPhoneColumn, "2");
    EXPECT_TRUE(Shown(ctl::kCompiledList));
    EXPECT_FALSE(Shown(ctl::kCompiledText));

    ChooseType(1);
    EXPECT_FALSE(Shown(ctl::kPersonalFrame));
    // Away and back: the page comes back with the type's controls.
    dlg.OnMovieCommand("IDF_HOME", "");
    dlg.OnMovieCommand("IDF_SENDSMS", "");
    EXPECT_TRUE(Shown(ctl::kCompiledList));
    EXPECT_FALSE(Shown(ctl::kSmsTextEditor));
}

TEST_F(SmsComposePageTest, SettingsOutOfRangeShowTheirPreviousValue) {
    const struct {
        int id;
        const char* typed;
        const char* shown;
    } cases[] = {
        {ctl::kPhoneColumn, "100", "0"}, {ctl::kPhoneColumn, "3", "3"},
        {ctl::kPhoneColumn, "x", "3"},   {ctl::kStartRow, "99999", "99999"},
        {ctl::kEndRow, "100000", "1"},   {ctl::kEndRow, "-1", "1"},
        {ctl::kPersonalFrame, "0", "1"}, {ctl::kPersonalFrame, "12", "12"},
    };
    // Each case shows what the control holds after focus loss. A rejected value puts back the last
    // accepted one, so "x" leaves 3 and -1 leaves 1, and the page keeps column 3 and frame 12.
    for (const auto& c : cases) {
        Setting(c.id, c.typed);
        EXPECT_EQ(Text(c.id), c.shown) << c.id << " " << c.typed;
    }
    EXPECT_EQ(page.PhoneColumn(), 3);
    EXPECT_EQ(page.PersonalFrame(), 12);
}

TEST_F(SmsComposePageTest, CompilesTheListWithNumbersAndRenderedTexts) {
    ChooseType(1);
    Setting(ctl::kPhoneColumn, "2");
    Setting(ctl::kStartRow, "2");
    Setting(ctl::kEndRow, "5");
    // Rows count from the first data row, so rows 2 to 5 are 乙 to 戊, and 丙 is skipped for its
    // empty number. Float-looking cells come back as integers ("1.3800138E10" as 13800138000,
    // "2.0" as 2). "##" renders as one "#", and the list is numbered afresh from 1.
    Workbook({{"甲", "13800000001", "1"},
              {"乙", "1.3800138E10", "2.0"},
              {"丙", "", "3"},
              {"丁", "13800000004.0", "4"},
              {"戊", "13800000005", "5"},
              {"己", "13800000006", "6"}});
    EXPECT_EQ(Text(ctl::kPersonalFile), files::GbkName(folder.File("people.xls")));
    guards.personalSms = true;
    Compile("#姓名#您好，欠费#金额#元##");
    EXPECT_EQ(ListRows(),
              (std::vector<std::vector<std::string>>{{"1", "13800138000", "乙您好，欠费2元#"},
                                                     {"2", "13800000004", "丁您好，欠费4元#"},
                                                     {"3", "13800000005", "戊您好，欠费5元#"}}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(guards.personalSms);
}

TEST_F(SmsComposePageTest, TextModeFillsTheCompiledText) {
    ChooseType(1);
    // An end row of 0 takes every row here. With no phone column set, the result goes to the
    // compiled text, one line per row ending in CR LF.
    Setting(ctl::kEndRow, "0");
    Workbook({{"甲", "", "1"}, {"乙", "", "2"}});
    Compile("#姓名#:#金额#");
    EXPECT_EQ(Text(ctl::kCompiledText), "甲:1\r\n乙:2\r\n");
    // The 10 counts each character of "甲:1\r\n乙:2\r\n", CR and LF included.
    EXPECT_EQ(Status(), "【中文短信】 共10字");
}

TEST_F(SmsComposePageTest, CompileFailuresAndForbiddenWords) {
    ChooseType(1);
    Compile("#姓名#");  // no file chosen yet: nothing happens
    EXPECT_TRUE(ui.messages.empty());

    Workbook({{"甲", "13800000001", "1"}});
    Compile("您好坏词#姓名#");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"您编辑的短信有敏感文字，敬请删除，谢谢。"});
    EXPECT_EQ(ui.focused.back(), ctl::kSmsTemplateEditor);
    // The selection is in bytes: "您好" ends at 4 and "坏词" at 8. Focus returns to the template
    // editor.
    EXPECT_EQ(dlg.Controls().Get(ctl::kSmsTemplateEditor).selStart, 4);
    EXPECT_EQ(dlg.Controls().Get(ctl::kSmsTemplateEditor).selEnd, 8);

    ui.messages.clear();
    Compile("#地址#");  // no such column
    Setting(ctl::kStartRow, "5");
    Compile("#姓名#");  // no row in the range
    dlg.Controls().InputText(ctl::kPersonalSheet, "Sheet9");
    Setting(ctl::kStartRow, "1");
    Compile("#姓名#");  // no such sheet
    // Each of the three bad compiles shows the same message, so it appears three times.
    EXPECT_EQ(ui.messages,
              std::vector<std::string>(3, "编译失败，请检查代码与起始行、终止行、表名称设置!"));
}

TEST_F(SmsComposePageTest, OverlongRenderingsAreCountedAndReported) {
    ChooseType(1);
    Setting(ctl::kPhoneColumn, "2");
    Setting(ctl::kEndRow, "0");
    std::string long700;
    for (int i = 0; i < 700; ++i) long700 += "中";
    // The 700-character names are doubled by the template, so rows 1 and 3 both exceed 1399 bytes
    // and one message counts both.
    Workbook(
        {{long700, "13800000001", "1"}, {"乙", "13800000002", "2"}, {long700, "13800000003", "3"}});
    Compile("#姓名##姓名#");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"有2条个性短信超过1399字节，超出部分已删去。"});
    // Each value keeps 511 whole characters (1022 of its 1023 bytes); the rendering keeps 699,
    // since 1399 bytes would end in half a character.
    EXPECT_EQ(ListRows().at(0).at(2), long700.substr(0, 1398));
    EXPECT_EQ(ListRows().at(1).at(2), "乙乙");
}

TEST_F(SmsComposePageTest, TheCompiledListMenuFindsAndDeletesRows) {
    ChooseType(1);
    Setting(ctl::kPhoneColumn, "2");
    Setting(ctl::kEndRow, "0");
    Workbook({{"a", "13800000001", "1"},
              {"b", "13800000002", "2"},
              {"c", "13800000003", "3"},
              {"d", "13800000004", "4"},
              {"e", "13800000005", "5"},
              {"f", "13800000006", "6"}});
    Compile("#姓名#-#金额#");

    // A right-click on no row opens no menu.
    Event(ControlEvent::Type::ContextMenu, ctl::kCompiledList, -1);
    EXPECT_TRUE(ui.menus.empty());
    // Command 2110 with a number answered at the prompt selects the row whose number matches
    // exactly, here row 2 (0-based).
    ui.menuAnswers.push_back(2110);
    ui.promptAnswers.push_back(std::string("13800000003"));
    Event(ControlEvent::Type::ContextMenu, ctl::kCompiledList, 0);
    ASSERT_EQ(ui.menus.size(), 1u);
    EXPECT_EQ(ui.menus[0].size(), 4u);
    EXPECT_EQ(ui.menus[0][3].text, "给选定人员发送信息");
    EXPECT_EQ(Selected(), std::vector<int>{2});

    // 2111 searches the rendered text, so "e-" finds "e-5" in row 4.
    ui.promptAnswers.push_back(std::string("e-"));
    page.OnMenuCommand(2111);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    ui.promptAnswers.push_back(std::string("1380000000"));  // the whole number must match
    page.OnMenuCommand(2110);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"未找到该用户！"});

    dlg.Controls().InputListSelection(ctl::kCompiledList, {1, 4});
    ui.messageAnswers.push_back(kIdNo);
    // No keeps all six rows. Yes removes rows 1 and 4 (b and e), keeps the other rows' original
    // ordinals, and leaves row 1 selected.
    page.OnMenuCommand(2112);
    EXPECT_EQ(ListRows().size(), 6u);
    ui.messageAnswers.push_back(kIdYes);
    page.OnMenuCommand(2112);
    EXPECT_EQ(ui.messages.back(), "确定要删除选定的名单吗?");
    std::vector<std::string> ordinals;
    for (const auto& row : ListRows()) ordinals.push_back(row[0]);
    EXPECT_EQ(ordinals, (std::vector<std::string>{"1", "3", "4", "6"}));
    EXPECT_EQ(Selected(), std::vector<int>{1});

    int sent = 0;
    // 2113 calls whatever was set with SetSendSelectedRows.
    page.SetSendSelectedRows([&] { ++sent; });
    page.OnMenuCommand(2113);
    EXPECT_EQ(sent, 1);
}

TEST_F(SmsComposePageTest, APhraseGoesIntoTheEditorOfTheCurrentTypeAtTheCaret) {
    Type(ctl::kSmsTextEditor, "您好！");
    dlg.Controls().Edit(ctl::kSmsTextEditor).selStart = 4;  // after "您好"
    dlg.Controls().Edit(ctl::kSmsTextEditor).selEnd = 6;    // "！" selected: replaced
    guards.sms = true;
    // The phrase replaces the selection, and the caret moves to 4 + 8 = 12, after four inserted
    // characters of two bytes each.
    page.InsertPhrase("周末愉快");
    EXPECT_EQ(Text(ctl::kSmsTextEditor), "您好周末愉快");
    EXPECT_EQ(dlg.Controls().Get(ctl::kSmsTextEditor).selStart, 12);
    EXPECT_EQ(Status(), "【中文短信】 共6字");
    EXPECT_FALSE(guards.sms);
    EXPECT_EQ(ui.focused.back(), ctl::kSmsTextEditor);

    ChooseType(1);
    guards.personalSms = true;
    // With a personalised type the phrase goes into the template editor, and the plain text stays
    // as it was.
    page.InsertPhrase("#姓名#");
    EXPECT_EQ(Text(ctl::kSmsTemplateEditor), "#姓名#");
    EXPECT_FALSE(guards.personalSms);
    EXPECT_EQ(Text(ctl::kSmsTextEditor), "您好周末愉快");
}

TEST_F(SmsComposePageTest, ScheduledSendingFollowsTheRadiosAndFallsBackWhenDisabled) {
    // All four guards are set. Choosing a later send clears the two SMS guards but leaves the
    // personalised MMS one.
    guards = {true, true, true, true};
    Event(ControlEvent::Type::Clicked, ctl::kSmsSendLater);
    EXPECT_TRUE(page.Scheduled());
    EXPECT_TRUE(dlg.Controls().Get(ctl::kSmsSchedulePicker).enabled);
    EXPECT_FALSE(guards.sms);
    EXPECT_FALSE(guards.personalSms);
    EXPECT_TRUE(guards.personalMms);

    // A channel that cannot schedule: the page goes back to "立即".
    page.EnableScheduled(false);
    EXPECT_FALSE(page.Scheduled());
    EXPECT_EQ(dlg.Controls().Check(ctl::kSmsSendNow), 1);
    EXPECT_EQ(dlg.Controls().Check(ctl::kSmsSendLater), 0);
    EXPECT_FALSE(dlg.Controls().Get(ctl::kSmsSendLater).enabled);
    EXPECT_FALSE(dlg.Controls().Get(ctl::kSmsSchedulePicker).enabled);

    // Disabled behind the page's back, "定时" still never schedules.
    page.EnableScheduled(true);
    Event(ControlEvent::Type::Clicked, ctl::kSmsSendLater);
    EXPECT_TRUE(page.Scheduled());
    // Scheduled also requires the radio to be enabled, so disabling it directly turns scheduling
    // off.
    dlg.Controls().Enable(ctl::kSmsSendLater, false);
    EXPECT_FALSE(page.Scheduled());

    // Each click toggles flash sending.
    Event(ControlEvent::Type::Clicked, ctl::kFlashSms);
    EXPECT_TRUE(page.Flash());
    EXPECT_EQ(dlg.Controls().Check(ctl::kFlashSms), 1);
    Event(ControlEvent::Type::Clicked, ctl::kFlashSms);
    EXPECT_FALSE(page.Flash());
}

}  // namespace
}  // namespace mervane
