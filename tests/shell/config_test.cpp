/*
 * Tests ConfigStore's reads and writes of sysconfig.ini, ForbiddenWords' loading and searching of
 * a word list, and the settings CTarvexDlg writes to the ini files when its controls change. The
 * ConfigStore tests check the defaults with no file, the limits put on stored values, and a write
 * followed by a read. The dialog tests drive the controls through ScriptedUi and compare the exact
 * file bytes, so they also pin the section order and the CRLF line ends.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/config_store.h"
#include "shell/control_ids.h"
#include "shell/forbidden_words.h"
#include "shell/tarvex_dlg.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ProgramFolder;
using test::ScriptedUi;

TEST(ConfigStore, FreshInstallationUsesEveryDefault) {
    ProgramFolder folder;
    ConfigStore config(folder.Path() / "Parameter");
    StartSettings s;
    s.fileSize = s.imageWidth = -1;  // make sure the reads fill them
    config.ReadSmsSettings(s);
    config.ReadMmsSettings(s);
    config.ReadImobileSettings(s);
    // Defaults on a fresh folder; the test also requires that none of these reads creates
    // sysconfig.ini.
    EXPECT_EQ(config.ReadMaxSelectPhoneNumber(), 5000);
    EXPECT_EQ(s.permitRecvSms, 1);
    EXPECT_EQ(s.statusReport, 0);
    EXPECT_EQ(s.sendMmsGroup, 10);
    EXPECT_EQ(s.fileSize, 50);
    EXPECT_EQ(s.autoCompress, 1);
    EXPECT_EQ(s.imageWidth, 176);
    EXPECT_EQ(s.imageHeight, 220);
    EXPECT_EQ(s.defaultPlayTime, 5);
    EXPECT_EQ(s.sprdIdSms, "2012821");
    EXPECT_EQ(s.scorpIdMms, "");
    EXPECT_EQ(config.ReadDefaultMmsTitle(), "企业手机报");
    EXPECT_FALSE(std::filesystem::exists(folder.File("Parameter/sysconfig.ini")));
}

TEST(ConfigStore, StoredValuesAndTheirRules) {
    ProgramFolder folder;
    // The title holds 70 characters so the read can show its cut to 60.
    folder.Write("Parameter/sysconfig.ini",
                 "[彩信组]\r\nSendMMSGroup=30\r\nFileSize=80\r\n[手机报标题]\r\nDefaultMMSTitle=" +
                     std::string(70, 'T') + "\r\n[百分通联]\r\nSCORPIDSMS=corp\r\n");
    ConfigStore config(folder.Path() / "Parameter");
    StartSettings s;
    config.ReadMmsSettings(s);
    config.ReadImobileSettings(s);
    EXPECT_EQ(s.sendMmsGroup, 10);  // above 20 is taken as 10
    EXPECT_EQ(s.fileSize, 80);
    EXPECT_EQ(s.scorpIdSms, "corp");
    EXPECT_EQ(config.ReadDefaultMmsTitle(), std::string(60, 'T'));

    // Writes auto-compress off and a 320 by 240 picture size; a new StartSettings shows that
    // ReadMmsSettings reads them back.
    config.WritePictureSettings(0, 320, 240);
    StartSettings again;
    config.ReadMmsSettings(again);
    EXPECT_EQ(again.autoCompress, 0);
    EXPECT_EQ(again.imageWidth, 320);
    EXPECT_EQ(again.imageHeight, 240);
}

TEST(ForbiddenWords, LoadingRulesAndFinding) {
    ProgramFolder folder;
    // A padded word, a blank line and a repeat of the first word come first, then 2500 more words,
    // more than kMaxWords, so the count stops at the limit.
    std::string file = "  赌博 \r\n\r\nfoo\r\n赌博\r\nbar\r\n";
    for (int i = 0; i < 2500; ++i) file += "w" + std::to_string(i) + "\r\n";
    folder.Write("blackword.txt", file);
    ForbiddenWords words;
    ASSERT_TRUE(words.Allocate());
    words.Load(folder.File("blackword.txt"));
    EXPECT_EQ(words.Count(), ForbiddenWords::kMaxWords);
    EXPECT_EQ(words.Words()[0], "赌博");  // trimmed, and its repeat skipped
    // Index 2 is 'bar': the blank line and the repeat took no slot, so the table starts with the
    // trimmed first word, then 'foo', then 'bar'.
    EXPECT_EQ(words.Words()[2], "bar");

    const auto found = words.Find("xxbar and foo");
    ASSERT_TRUE(found);  // table order decides, not the position in the text
    EXPECT_EQ(found->word, "foo");
    // Traced: 'xxbar and ' is 10 bytes, so 'foo' starts at byte 10 and runs 3 bytes.
    EXPECT_EQ(found->position, 10u);
    EXPECT_EQ(found->length, 3u);
    EXPECT_FALSE(words.Find("clean text"));

    // Loading a missing file empties the table filled by the previous load.
    words.Load(folder.File("missing.txt"));
    EXPECT_EQ(words.Count(), 0u);
}

TEST(ForbiddenWords, PoolLimitStopsLoading) {
    ProgramFolder folder;
    // 100-byte words take 101 bytes each: the 202nd would bring the pool past 20479.
    std::string file;
    for (int i = 0; i < 300; ++i) {
        // Each line is the index padded with 'x' to 100 bytes, so all words have the same length
        // and no two are equal.
        std::string w = std::to_string(i);
        file += w + std::string(100 - w.size(), 'x') + "\n";
    }
    folder.Write("blackword.txt", file);
    ForbiddenWords words;
    words.Load(folder.File("blackword.txt"));
    EXPECT_EQ(words.Count(), 202u);  // 202 * 101 = 20402; the next word reaches 20502
}

// The settings the window writes while it runs.
class SettingsWriteTest : public ::testing::Test {
protected:
    // Registers a user so OnInitDialog can complete its login; each test then starts with the
    // dialog running.
    void SetUp() override {
        ui.Register("gus", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
    }
    std::string Ini() const { return folder.Read("Parameter/sysconfig.ini"); }
    // Types into an edit and then sends focus loss, the event on which the dialog stores the edit.
    void Type(int id, const std::string& text) {
        dlg.Controls().InputText(id, text);
        dlg.OnControlEvent({ControlEvent::Type::FocusLost, id});
    }

    ProgramFolder folder;
    ScriptedUi ui;
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
};

TEST_F(SettingsWriteTest, ReceiveCheckBoxCreatesTheFile) {
    dlg.Controls().InputCheck(ctl::kPermitRecvSms, 0);
    dlg.OnControlEvent({ControlEvent::Type::Clicked, ctl::kPermitRecvSms});
    // The file did not exist before; one click creates it holding this single setting.
    EXPECT_EQ(Ini(), "[短消息]\r\nPermitRecvSMS=0\r\n");
}

TEST_F(SettingsWriteTest, MaximumSizeOutOfRangeRevertsAndIsWrittenAgain) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Cases run in order on the same dialog: 0, 101 and non-digits revert to the last accepted
    // value, 50 at first and 7 once '7' has been accepted, and each reverted value is written to
    // the file again.
    for (const Case& c : {Case{"0", "50"}, Case{"101", "50"}, Case{"abc", "50"}, Case{"100", "100"},
                          Case{"7", "7"}, Case{"101", "7"}}) {
        SCOPED_TRACE(c.typed);
        Type(ctl::kMaxMmsSize, c.typed);
        EXPECT_EQ(dlg.Controls().Text(ctl::kMaxMmsSize), c.shown);
        EXPECT_EQ(Ini(), std::string("[彩信组]\r\nFileSize=") + c.shown + "\r\n");
    }
}

TEST_F(SettingsWriteTest, ExtensionEditsAreStoredOnFocusLoss) {
    Type(ctl::kSmsExtension, "01");
    Type(ctl::kClientNumber, "C9");
    // Both edits land in one section of Userlogin.ini, in the order they were made.
    EXPECT_NE(folder.Read("Parameter/Userlogin.ini").find("[扩展通道]\r\nSmsAddr=01\r\nClientNo=C9\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace mervane
