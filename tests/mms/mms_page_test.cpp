/*
 * These tests drive the MMS editing page through the dialog's movie commands and control events. A
 * scripted UI answers menus, file dialogs and message boxes from queued answers and records what
 * was shown. The fixture writes a program folder with a forbidden-word list and a size limit,
 * attaches the page, initialises the dialog and switches to the MMS page. Each test then checks
 * the frames, the files in TempMMSFile, the movie variables and the status line. Free-standing
 * tests check the preview picture, caret insertion and the per-frame size rule on their own.
 */
#include "mms/mms_page.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "common/file_names.h"
#include "mms/editor_insertion.h"
#include "mms/frame_editor.h"
#include "mms/mms_preview.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"
#include "tests/mms/image_fixtures.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

using test::ReadBytes;

// One note of `ticks` at 96 per beat and 120 beats a minute: 192 ticks are a second.
std::string Midi(std::uint32_t ticks) {
    // events is always 13 bytes. The note's length is written as two 7-bit bytes, the first with
    // its top bit set, so only ticks below 16384 fit. For 300 ticks the two bytes are 0x82 and
    // 0x2C.
    const std::string events = std::string("\x00\x90\x3C\x40", 4) + static_cast<char>(0x80 | (ticks >> 7)) +
                               static_cast<char>(ticks & 0x7F) + "\x80\x3C\x40" +
                               std::string("\x00\xFF\x2F\x00", 4);
    // The explicit length 14 keeps the embedded zero bytes. The track length is three zero bytes
    // and one byte holding events.size(), which is enough because events is 13 bytes.
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk" + std::string("\0\0\0", 3) +
           static_cast<char>(events.size()) + events;
}

// A picture of noise: JPEG cannot make it small.
QImage Noise(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run, so size-limit outcomes repeat.
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, random());
    return picture;
}

// Each test gets a fresh program folder, scripted UI, dialog and MMS page; the helpers wrap the
// commands a user would trigger.
class MmsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Write("Parameter/blackword.txt", "法轮\r\n");
        // The default limit is 50K. Tests lower it later with Limit, and the new value governs the
        // next command, as Limit(8) and Limit(1) show.
        Limit(50);
        dlg.AttachRoom(RoomId::Mms, &page);
        ui.Register("hal", "1", "1");
        ASSERT_TRUE(dlg.OnInitDialog());
        Cmd("IDF_SENDMMS");
        // The messages are cleared so each test sees only the dialogs that its own commands
        // raised.
        ui.messages.clear();
    }
    // The whole ini is rewritten on each call, so FileSize is the only key left in it.
    void Limit(int kb) { folder.Write("Parameter/sysconfig.ini", "[彩信组]\r\nFileSize=" + std::to_string(kb) + "\r\n"); }
    void Cmd(const std::string& c, const std::string& a = "") { dlg.OnMovieCommand(c, a); }
    void Select(int frame) { Cmd("IDF_MANUALSELECTFRAME", std::to_string(frame)); }
    // The text is put in the editor as if typed, then TextChanged is raised. That event is where
    // the page trims the editor to its byte limit and sets textChanged.
    void Type(const std::string& text) {
        dlg.Controls().InputText(ctl::kMmsTextEditor, text);
        dlg.OnControlEvent({ControlEvent::Type::TextChanged, ctl::kMmsTextEditor});
    }
    // The editor gets the focus first so its hint is cleared before typing; IDF_ADDTEXT then
    // commits the editor to the current frame.
    void Commit(const std::string& text) {
        page.OnTextEditorFocus();
        Type(text);
        Cmd("IDF_ADDTEXT");
    }
    // A picture file of the test, as the open-file dialog hands it over (GBK).
    std::string Picture(const std::string& name, int width, int height, const char* format) {
        return files::GbkName(test::WritePicture(folder.File(name), width, height, format));
    }
    std::string File(const std::string& name, const std::string& bytes) {
        folder.Write(name, bytes);
        return files::GbkName(folder.File(name));
    }
    // What the clipboard hands over: PNG bytes.
    std::string Png(const QImage& picture) {
        const std::filesystem::path file = folder.File("clipboard.png");
        picture.save(QString::fromStdString(file.string()), "PNG");
        return ReadBytes(file);
    }
    // The menu answer and the file answer are both used up by the single IDF_ADDPICTURE command.
    void PictureFromFile(const std::string& path) {
        ui.menuAnswers.push_back(5110);
        ui.fileAnswers.push_back(path);
        Cmd("IDF_ADDPICTURE");
    }
    void Sound(const std::string& path) {
        ui.fileAnswers.push_back(path);
        Cmd("IDF_ADDSOUND");
    }
    // Builds the GBK name under TempMMSFile in the form the frames store it, for direct
    // comparison.
    std::string Temp(const std::string& name) const { return files::GbkName(folder.File("TempMMSFile/" + name)); }
    MMSDocument& Doc() { return page.Document(); }
    MMSFrame& Frame(int slot) { return page.Document().frames[slot]; }
    std::string Var(const std::string& name) { return dlg.Movie().Variable(name); }
    std::string Status() { return dlg.PageStatus(kPageMms); }
    std::string Action() { return Status().substr(0, Status().find("】") + 3); }  // "】" is two bytes, then a space

    test::ProgramFolder folder;
    test::ScriptedUi ui;
    // Members are built in declaration order, so folder and ui must come before dlg, and dlg
    // before page, which is built from it.
    CTarvexDlg dlg{ui, folder.ExecutablePath(), folder.MovieChecksum()};
    MmsPage page{dlg};
};

TEST_F(MmsPageTest, InsertedAndDeletedFramesTakeTheirTemporaryPicturesAlong) {
    Commit("一");
    // Slot 2 is the third frame, so its temporary picture is numbered 3 and the status says 第3帧.
    Select(2);
    PictureFromFile(Picture("big.png", 400, 300, "PNG"));
    ASSERT_EQ(Frame(2).ImageFileFullName, Temp("TempImage3.jpg"));
    const std::string third = ReadBytes(folder.File("TempMMSFile/TempImage3.jpg"));

    // Inserting at slot 2 shifts the picture to slot 3 and renames its file to TempImage4 with the
    // same bytes, leaving slot 2 empty.
    Cmd("IDF_INSERTFRAME");
    EXPECT_EQ(Status().rfind("【插入帧成功】 第3帧", 0), 0u) << Status();
    EXPECT_TRUE(Frame(2).IsEmpty());
    EXPECT_EQ(Frame(3).ImageFileFullName, Temp("TempImage4.jpg"));
    EXPECT_EQ(ReadBytes(folder.File("TempMMSFile/TempImage4.jpg")), third);
    // The movie variable for the moved picture stays empty until the thumbnail timer fires and its
    // posted messages are delivered.
    EXPECT_EQ(Var("PictureFile4"), "");
    // The next thumbnail tick shows the moved picture.
    dlg.OnTimer(kTimerThumbnails);
    ui.RunPosted([&](const test::ScriptedUi::Posted& p) { dlg.OnMessage(p.message, p.wParam, p.lParam); });
    EXPECT_EQ(Var("PictureFile4"), Temp("TempImage4.jpg"));
    EXPECT_EQ(Var("TextMark"), "1");

    // A picture for the new frame 3 leaves frame 4's alone.
    PictureFromFile(Picture("other.png", 300, 300, "PNG"));
    // The new picture for slot 2 reuses the name TempImage3, which the move left free.
    EXPECT_EQ(Frame(2).ImageFileFullName, Temp("TempImage3.jpg"));
    EXPECT_EQ(ReadBytes(folder.File("TempMMSFile/TempImage4.jpg")), third);

    // Answering No keeps the frame. Both attempts show the same confirmation, so two identical
    // messages are expected.
    ui.messageAnswers = {kIdNo};
    Cmd("IDF_DELETEFRAME");
    EXPECT_FALSE(Frame(2).IsEmpty());
    ui.messageAnswers = {kIdYes};
    Cmd("IDF_DELETEFRAME");
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"您确定要删除当前帧吗?", "您确定要删除当前帧吗?"}));
    // Deleting slot 2 pulls slot 3 back. Its file is renamed to TempImage3 again and holds the
    // first picture's bytes.
    EXPECT_EQ(Frame(2).ImageFileFullName, Temp("TempImage3.jpg"));
    EXPECT_EQ(ReadBytes(folder.File("TempMMSFile/TempImage3.jpg")), third);
    EXPECT_TRUE(Frame(3).IsEmpty());
    // The total is recomputed from what remains: frame 0's text plus the moved picture.
    EXPECT_EQ(Doc().totalSize, Frame(0).Size() + Frame(2).Size());
    EXPECT_EQ(Var("PictureFile3"), Temp("TempImage3.jpg"));
    EXPECT_EQ(Action(), "【删除帧成功】 ");

    // With every frame holding text no slot is free, so inserting is refused with the "frames
    // full" message.
    for (int k = 0; k < MMSDocument::kFrameCount; ++k) Frame(k).Text = "x";
    ui.messages.clear();
    Cmd("IDF_INSERTFRAME");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"使用帧数已满，无法插入新帧！"});
}

TEST_F(MmsPageTest, RefusedPictureLeavesTheFramesOwnPictureUntouched) {
    // Under 8K the 400x300 PNG still fits once it is scaled and compressed, as the assertion on
    // its bytes checks.
    Limit(8);
    PictureFromFile(Picture("big.png", 400, 300, "PNG"));
    const MMSFrame before = Frame(0);
    const std::string bytes = ReadBytes(folder.File("TempMMSFile/TempImage1.jpg"));
    ASSERT_FALSE(bytes.empty());

    const std::filesystem::path noisy = folder.File("noise.png");
    Noise(400, 300).save(QString::fromStdString(noisy.string()), "PNG");
    // Noise does not compress under 8K, so the add is refused and frame 0 keeps its earlier
    // picture, size and file.
    PictureFromFile(files::GbkName(noisy));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"总文件大小不能超过8K！"});
    EXPECT_EQ(Action(), "【添加图片失败】 ");
    EXPECT_EQ(ReadBytes(folder.File("TempMMSFile/TempImage1.jpg")), bytes);
    EXPECT_EQ(Frame(0).ImageFileFullName, before.ImageFileFullName);
    EXPECT_EQ(Frame(0).ImageFileSize, before.ImageFileSize);
    EXPECT_EQ(Var("PictureFile1"), before.ImageFileFullName);
    // Nothing of the refused picture is left behind.
    int files = 0;
    // Only regular files are counted. Frame 0's TempImage1 is the only one expected.
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("TempMMSFile"))) files += !!entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(MmsPageTest, EachPastedImageKeepsItsOwnFile) {
    Cmd("IDF_ADDPICTURE");
    ASSERT_EQ(ui.menus.size(), 1u);
    // The clipboard is empty here, so the third menu entry, pasting, is shown disabled.
    EXPECT_EQ(ui.menus[0][2].text, "粘贴图片");
    EXPECT_FALSE(ui.menus[0][2].enabled);

    ui.clipboardImage = Png(test::HalvesPicture(80, 60));
    // With a PNG on the clipboard and 5138 as the menu answer, frame 0 receives the clipboard
    // picture.
    ui.menuAnswers = {5138};
    Cmd("IDF_ADDPICTURE");
    EXPECT_TRUE(ui.menus[1][2].enabled);
    ASSERT_TRUE(Frame(0).HasPicture());
    const std::string first = ReadBytes(files::FsPath(Frame(0).ImageFileFullName));

    Select(1);
    ui.clipboardImage = Png(test::HalvesPicture(50, 70));
    ui.menuAnswers = {5138};
    Cmd("IDF_ADDPICTURE");
    ASSERT_TRUE(Frame(1).HasPicture());
    // The second paste gets its own file, and the first frame's file keeps its bytes.
    EXPECT_NE(Frame(1).ImageFileFullName, Frame(0).ImageFileFullName);
    EXPECT_EQ(ReadBytes(files::FsPath(Frame(0).ImageFileFullName)), first);
    EXPECT_EQ(Frame(1).ImageFileWidth, 50);
    // The frame's text moves below its picture.
    EXPECT_EQ(dlg.Controls().Get(ctl::kMmsFrameTextView).rect, (Rect{633, 274, 144, 114}));
    EXPECT_EQ(Action(), "【添加图片成功】 ");
}

TEST_F(MmsPageTest, TextsPassTheTwentyKilobyteRuleAndTheForbiddenWords) {
    Cmd("IDF_ADDTEXT");  // the editor still shows the hint: it is emptied
    EXPECT_EQ(Action(), "【添加文字】 ");
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "");
    // Focus is moved to the editor exactly once.
    EXPECT_EQ(ui.focused, std::vector<int>{ctl::kMmsTextEditor});

    // The editor takes no more than 20 KB; a library may hand over more.
    dlg.Controls().SetText(ctl::kMmsTextEditor, std::string(20481, 'a'));
    // SetText bypasses the trimming that typing gets, so 20481 bytes reach the commit. They are
    // refused with the per-frame 20K message and the frame stays without text.
    Cmd("IDF_ADDTEXT");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"每帧文件大小不能超过20K！"});
    EXPECT_EQ(Action(), "【添加文字失败】 ");
    EXPECT_FALSE(Frame(0).HasText());

    // Exactly 20480 bytes is accepted and shown as 20.0K, so the 20K rule allows the limit itself.
    Type(std::string(20480, 'a'));
    Cmd("IDF_ADDTEXT");
    EXPECT_EQ(Status(), "【添加文字成功】 第1帧,图片:0X0(0.0K),附件:0.0K,文字:20.0K,总文件大小:20.0K");
    EXPECT_EQ(Var("TextMark"), "1");

    ui.messages.clear();
    // The text contains the listed forbidden word. The selection 4..8 covers that word's bytes
    // after the two two-byte characters before it.
    Type("今天法轮大会");
    Cmd("IDF_ADDTEXT");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"您编辑的短信有敏感文字，敬请删除，谢谢。"});
    EXPECT_EQ(dlg.Controls().Get(ctl::kMmsTextEditor).selStart, 4);
    EXPECT_EQ(dlg.Controls().Get(ctl::kMmsTextEditor).selEnd, 8);
    // The refused commit leaves the frame's earlier 20480-byte text in place.
    EXPECT_EQ(Frame(0).Text.size(), 20480u);

    Cmd("IDF_DELETETEXT");
    EXPECT_EQ(Status(), "【删除成功】 第1帧,图片:0X0(0.0K),附件:0.0K,文字:0.0K,总文件大小:0.0K");
    EXPECT_EQ(Var("TextMark"), "0");
}

TEST_F(MmsPageTest, EditorHoldsTwentyKilobytes) {
    page.OnTextEditorFocus();
    // Adding the two-byte character would reach 20481 bytes. It is dropped whole rather than
    // split, leaving 20479.
    Type(std::string(20479, 'a') + "汉字");
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), std::string(20479, 'a'));
    EXPECT_TRUE(Doc().textChanged);
}

// The movie leaves the focus in the editor when a frame is chosen: the hint of the new frame
// is typed over before the editor receives the focus again (after a file dialog, say).
TEST_F(MmsPageTest, TextTypedOverTheHintSurvivesTheFocus) {
    Select(1);
    // The new frame's hint is typed over before the editor gets the focus.
    Type("第二版");
    // Focus after typing keeps the typed text and marks it as real text rather than the hint.
    page.OnTextEditorFocus();
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "第二版");
    EXPECT_EQ(Frame(1).TextIsPlaceholder, 0);
    Cmd("IDF_ADDTEXT");
    EXPECT_EQ(Frame(1).Text, "第二版");

    Select(2);
    // Here nothing was typed over the hint, so the focus empties the editor.
    page.OnTextEditorFocus();
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "");
}

TEST_F(MmsPageTest, SelectingAnotherFrameAsksAboutTheTypedText) {
    Commit("旧");
    Type("新");
    // No discards the typed text: frame 0 keeps its committed text and the selection still moves
    // to frame 1.
    ui.messageAnswers = {kIdNo};
    Select(1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"文字内容已改变，是否添加到本帧?"});
    EXPECT_EQ(Frame(0).Text, "旧");
    EXPECT_EQ(Doc().currentFrame, 1);
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "请在这里输入文字");
    EXPECT_EQ(Action(), "【选择】 ");

    Select(0);
    Type("新");
    // Yes commits the typed text to frame 0 before moving on and clears textChanged.
    ui.messageAnswers = {kIdYes};
    Select(1);
    EXPECT_EQ(Frame(0).Text, "新");
    EXPECT_FALSE(Doc().textChanged);

    // Arguments that name no frame are ignored; channel 5 takes ten frames.
    for (const char* argument : {"12", "-1", "x", "", "1a"}) {
        // Both selection commands reject an index past the frames, a negative number, non-digits,
        // an empty argument and trailing letters.
        Cmd("IDF_MANUALSELECTFRAME", argument);
        Cmd("IDF_AUTOSELECTFRAME", argument);
        EXPECT_EQ(Doc().currentFrame, 1) << argument;
    }
    // On channel 5 only slots 0..9 exist. Slot 10 is refused, and the movie is told through
    // NewFrameNo and SetFrameNo to stay on frame 1.
    page.SetMmsChannel(5);
    Select(10);
    EXPECT_EQ(Doc().currentFrame, 1);
    EXPECT_EQ(Var("NewFrameNo"), "1");
    EXPECT_EQ(Var("SetFrameNo"), "true");
    Select(9);
    EXPECT_EQ(Doc().currentFrame, 9);
}

TEST_F(MmsPageTest, SoundsAreMeasuredAndAttachmentsTakenAsTheyAre) {
    // 300 ticks at 192 a second are about 1.56 s, reported as 2s. A measured sound is listed as 声音
    // in the status.
    Sound(File("song.mid", Midi(300)));
    EXPECT_EQ(Status(), "【添加附件成功】 第1帧,图片:0X0(0.0K),声音:0.1K(2s),文字:0.0K,总文件大小:0.1K");
    EXPECT_EQ(Var("SoundMark"), "1");
    EXPECT_EQ(Var("AttachFileName"), "song.mid");

    // A sound that cannot be measured changes nothing, not even the length.
    Sound(File("broken.mp3", "not a sound"));
    EXPECT_EQ(Action(), "【添加附件失败】 ");
    EXPECT_EQ(Frame(0).AudioLen, 2);
    EXPECT_EQ(Var("AttachFileName"), "song.mid");

    // An AMR file is taken without being measured: AudioLen becomes 0 and the status lists it
    // under 附件.
    Sound(File("voice.amr", "#!AMR\n"));
    EXPECT_EQ(Status(), "【添加附件成功】 第1帧,图片:0X0(0.0K),附件:0.1K,文字:0.0K,总文件大小:0.1K");
    EXPECT_EQ(Frame(0).AudioLen, 0);

    Select(1);
    // The upper-case .MIDI extension ends up as .mid, and the copy is named after slot 2.
    Sound(File("tune.MIDI", Midi(192)));
    EXPECT_EQ(Frame(1).AudioFileFullName, Temp("TempAudio2.mid"));
    EXPECT_EQ(Frame(1).AudioLen, 1);
    // SoundMark reads 3 while frames 0 and 1 both carry a sound, and 1 again once frame 1's sound
    // is deleted.
    EXPECT_EQ(Var("SoundMark"), "3");
    // A second MIDI that fails leaves the frame's copy and nothing else behind.
    Sound(File("bad.midi", "junk"));
    EXPECT_EQ(Action(), "【添加附件失败】 ");
    EXPECT_EQ(Frame(1).AudioFileFullName, Temp("TempAudio2.mid"));
    EXPECT_EQ(ReadBytes(folder.File("TempMMSFile/TempAudio2.mid")), Midi(192));
    // The failed second MIDI leaves no extra copy beside the frame's own file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("TempMMSFile/TempAudio2-2.mid")));

    Cmd("IDF_DELETESOUND");
    EXPECT_EQ(Action(), "【删除附件成功】 ");
    EXPECT_EQ(Var("SoundMark"), "1");
    EXPECT_EQ(Var("AttachFileName"), "");

    Limit(1);
    // 2000 bytes exceed the 1K total, so the attachment is refused with the total-size message.
    Sound(File("long.amr", std::string(2000, 'a')));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"总文件大小不能超过1K！"});
    EXPECT_EQ(Action(), "【添加附件失败】 ");
}

TEST_F(MmsPageTest, FrameSoundPlaysWhileTheMovieShowsItsFrameUntilItsLengthIsOver) {
    // 384 ticks at 192 a second are two seconds.
    Sound(File("song.mid", Midi(384)));  // two seconds
    Select(1);
    // Auto-selecting frame 0, which holds the sound, starts playing it once.
    Cmd("IDF_AUTOSELECTFRAME", "0");
    ASSERT_EQ(ui.mediaPlayed.size(), 1u);
    // The first three sound-timer ticks keep it open; the fourth closes it.
    for (int tick = 0; tick < 3; ++tick) dlg.OnTimer(kTimerSound);
    EXPECT_EQ(ui.mediaClosed, 0);
    dlg.OnTimer(kTimerSound);
    EXPECT_EQ(ui.mediaClosed, 1);

    // A sound that stops early is closed at the next tick.
    Cmd("IDF_AUTOSELECTFRAME", "1");
    Cmd("IDF_AUTOSELECTFRAME", "0");
    // Once the player reports it is no longer playing, the next tick closes it whatever its
    // length.
    ui.mediaPlaying = false;
    dlg.OnTimer(kTimerSound);
    EXPECT_EQ(ui.mediaClosed, 2);
}

TEST_F(MmsPageTest, TextFileGoesIntoTheEditorAndLibrariesOpenForInserting) {
    // Menu answer 5134 together with a file answer reads a text file into the editor; the entry is
    // the second menu item.
    ui.menuAnswers = {5134};
    ui.fileAnswers.push_back(File("lines.txt", "第一行\r\n第二行\n"));
    Cmd("IDF_INSERTTEXT");
    EXPECT_EQ(ui.menus[0][1].text, "从文本文件中添加");
    // Mixed line endings come out as CRLF, and a final CRLF is added.
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "第一行\r\n第二行\r\n");
    EXPECT_EQ(Var("m_InsertSMSMode"), "false");
    EXPECT_TRUE(Doc().textChanged);
    EXPECT_FALSE(Frame(0).HasText());  // only committing the editor changes the frame

    // Menu answer 5109 hides the text editor, shows the material tree and edit, and sets
    // m_InsertMMSMode.
    ui.menuAnswers = {5109};
    Cmd("IDF_ADDPICTURE");
    EXPECT_FALSE(dlg.Controls().Visible(ctl::kMmsTextEditor));
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kMaterialTree));
    EXPECT_TRUE(dlg.Controls().Visible(ctl::kMaterialEdit));
    EXPECT_EQ(Var("m_InsertMMSMode"), "true");
    EXPECT_EQ(Action(), "【插入图片】 ");

}

TEST_F(MmsPageTest, PhrasesFromTheLibraryGoIntoTheEditorOfThePageThatAsked) {
    // The phrase library is opened for the page the command came from and hands the phrase to
    // that page's editor.
    PhraseInsertTarget* opened = nullptr;
    // This second PhraseInsertTarget collects the phrases it receives; it is registered as the SMS
    // page's target.
    struct SmsEditor : PhraseInsertTarget {
        std::string text;
        void InsertPhrase(const std::string& phrase) override { text += phrase; }
    } sms;
    // The opener callback records which target the library was opened for.
    page.SetPhraseLibrary([&](PhraseInsertTarget& target) { opened = &target; }, &sms);
    ui.menuAnswers = {5133};
    Cmd("IDF_INSERTTEXT");
    ASSERT_EQ(opened, &page);
    EXPECT_EQ(Action(), "【插入文字】 ");
    // submitted is set here only to show that InsertPhrase clears it.
    Doc().submitted = true;
    opened->InsertPhrase("节日快乐");
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "节日快乐");  // the hint is gone
    EXPECT_FALSE(Doc().submitted);
    EXPECT_TRUE(Doc().textChanged);

    // After switching to the SMS page, the same menu command opens the library for the SMS target
    // instead.
    Cmd("IDF_SENDSMS");
    ui.menuAnswers = {5133};
    Cmd("IDF_INSERTTEXT");
    ASSERT_EQ(opened, &sms);
    opened->InsertPhrase("短信");
    EXPECT_EQ(sms.text, "短信");
}

TEST_F(MmsPageTest, DocumentAndPictureSettingCommandsReportOnTheStatusLine) {
    Commit("一");
    // Cancel leaves the document and the status line as they were.
    ui.messageAnswers = {kIdCancel};
    Cmd("IDF_NEWFILE");
    EXPECT_EQ(ui.messages, std::vector<std::string>{"手机报文件内容已改变，是否保存当前数据?"});
    EXPECT_EQ(Status(), "【添加文字成功】 第1帧,图片:0X0(0.0K),附件:0.0K,文字:0.1K,总文件大小:0.1K");
    // No discards the changes. The status shows an empty frame 1 and the editor shows its hint
    // again.
    ui.messageAnswers = {kIdNo};
    Cmd("IDF_NEWFILE");
    EXPECT_EQ(Status(), "【新建文件】 第1帧,图片:0X0(0.0K),附件:0.0K,文字:0.0K,总文件大小:0.0K");
    EXPECT_EQ(dlg.Controls().Text(ctl::kMmsTextEditor), "请在这里输入文字");

    Cmd("IDF_SETPICTURE");
    // The settings form is shown once, and the status line reports the cancel outcome.
    EXPECT_EQ(ui.pictureSettingsShown.size(), 1u);
    EXPECT_EQ(Action(), "【图片设置取消】 ");
}

TEST_F(MmsPageTest, PlayTimesForThisFrameOrAllFrames) {
    // The value is entered and then focus leaves the edit, which is when the page checks it.
    auto setPlayTime = [&](const std::string& text) {
        dlg.Controls().InputText(ctl::kPlayTimeEdit, text);
        dlg.OnControlEvent({ControlEvent::Type::FocusLost, ctl::kPlayTimeEdit});
    };
    dlg.OnControlEvent({ControlEvent::Type::Clicked, ctl::kPlayTimeAllFrames});
    EXPECT_EQ(Action(), "【设置所有帧播放时间】 ");
    setPlayTime("8");
    for (const MMSFrame& frame : Doc().frames) EXPECT_EQ(frame.PlayTime, 8);
    ui.focused.clear();
    // Only 1..600 is accepted. Each refused value shows a message and refocuses and selects the
    // edit, so the last entry, "abc", leaves a selection of 0..3.
    for (const char* refused : {"0", "601", "abc"}) setPlayTime(refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>(3, "请输入一个在 1 和 600 之间的整数。"));
    for (const MMSFrame& frame : Doc().frames) EXPECT_EQ(frame.PlayTime, 8);
    // The refused value is not left standing as if taken: the edit has the focus, all selected.
    EXPECT_EQ(ui.focused, std::vector<int>(3, ctl::kPlayTimeEdit));
    EXPECT_EQ(dlg.Controls().Get(ctl::kPlayTimeEdit).selStart, 0);
    EXPECT_EQ(dlg.Controls().Get(ctl::kPlayTimeEdit).selEnd, 3);

    // In this-frame mode only the current frame changes, and the document is marked modified.
    dlg.OnControlEvent({ControlEvent::Type::Clicked, ctl::kPlayTimeThisFrame});
    setPlayTime("600");
    EXPECT_EQ(Frame(0).PlayTime, 600);
    EXPECT_EQ(Frame(1).PlayTime, 8);
    EXPECT_TRUE(Doc().modified);
}

TEST_F(MmsPageTest, PreviewShowsEveryFrameThatWouldBeSentPageByPage) {
    Cmd("IDF_BROWSE");
    // An empty document shows a message and opens no preview.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"没有可预览的内容!"});
    EXPECT_TRUE(ui.previewsShown.empty());

    Commit("一");
    Select(2);  // frame 2 stays empty
    Sound(File("voice.amr", "#!AMR\n"));
    // Frame 1 is empty and is skipped, so frame 2's attachment becomes page 2 of the preview text.
    Cmd("IDF_BROWSE");
    ASSERT_EQ(ui.previewsShown.size(), 1u);
    const MmsPreviewForm& form = ui.previewsShown[0];
    ASSERT_EQ(form.pieces.size(), 1u);
    EXPECT_EQ(form.pieces[0].text,
              "主题：企业手机报\r\n"
              "\r\n一\r\n\r\n-------------------------第1页\r\n\r\n"
              "\r\n\r\n\r\n附件:voice.amr\r\n\r\n\r\n\r\n-------------------------第2页\r\n\r\n");
    EXPECT_EQ(Action(), "【浏览文件】 ");

    // Each picture shown re-encoded keeps a file of its own.
    Select(0);
    PictureFromFile(Picture("one.png", 150, 100, "PNG"));
    Select(1);
    PictureFromFile(Picture("two.png", 160, 100, "PNG"));
    Cmd("IDF_BROWSE");
    const auto& pieces = ui.previewsShown[1].pieces;
    // Pieces alternate text and picture, with the two pictures at positions 1 and 3, and each
    // keeps its stored size.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(test::StoredSize(files::FsPath(pieces[1].picture)), QSize(150, 100));
    EXPECT_EQ(test::StoredSize(files::FsPath(pieces[3].picture)), QSize(160, 100));

    // With ten pages the dash run shrinks by one for the two-digit number, so the separator keeps
    // its width.
    for (int k = 0; k < 10; ++k) Frame(k).Text = "t";
    Cmd("IDF_BROWSE");
    const auto& tenPages = ui.previewsShown[2].pieces;
    std::string ten;
    for (const MmsPreviewPiece& piece : tenPages) ten += piece.text;
    EXPECT_NE(ten.find("\r\n-------------------------第9页\r\n"), std::string::npos);
    EXPECT_NE(ten.find("\r\n------------------------第10页\r\n"), std::string::npos);
}

TEST(PreviewPicture, NarrowsWidePicturesAndKeepsGifsAndSmallOnes) {
    test::ScratchFolder folder;
    struct Case {
        const char* name;
        int width, height;
        const char* format;
        bool ownFile;
        QSize shown;
    };
    // 640/212 taken as a ratio gives 211x158 after truncation, and a 500 square gives 212x212. A
    // 212-wide JPEG fits and is returned as the source, while the small PNG gets a new file at its
    // own size.
    const Case cases[] = {
        {"wide.jpg", 640, 480, "JPEG", false, {211, 158}},
        {"square.jpg", 500, 500, "JPEG", false, {212, 212}},
        {"narrow.jpg", 212, 300, "JPEG", true, {212, 300}},
        {"small.png", 100, 60, "PNG", false, {100, 60}},
    };
    for (const Case& c : cases) {
        const std::string source = files::GbkName(test::WritePicture(folder / c.name, c.width, c.height, c.format));
        const std::string shown = PreviewPicture(source, folder / (std::string(c.name) + ".shown.jpg"));
        EXPECT_EQ(shown == source, c.ownFile) << c.name;
        EXPECT_EQ(test::StoredSize(files::FsPath(shown)), c.shown) << c.name;
    }
    const std::string gif = files::GbkName(test::WriteGif(folder / "moving.gif", 600, 400));
    // A GIF is returned unchanged even when it is wider than the preview allows.
    EXPECT_EQ(PreviewPicture(gif, folder / "gif.jpg"), gif);
}

TEST(InsertAtCaret, ReplacesTheSelectionAndKeepsTheEditorWithinItsBytes) {
    struct Case {
        const char* text;
        int selStart, selEnd;
        const char* inserted;
        std::size_t maxBytes;
        const char* expected;
        int caret;
    };
    // A reversed selection 3..1 replaces "bc", and the caret lands after the inserted two bytes at
    // 3. At a 4-byte limit only "c" fits.
    const Case cases[] = {
        {"ab", 1, 1, "X", 10, "aXb", 2},
        {"abcd", 3, 1, "汉", 10, "a汉d", 3},
        {"ab", 2, 2, "c汉字", 4, "abc", 3},  // no half character at the limit
        {"汉", 1, 1, "x", 10, "x汉", 1},     // a caret inside a character goes before it
    };
    for (const Case& c : cases) {
        ControlState editor;
        editor.text = c.text;
        editor.selStart = c.selStart;
        editor.selEnd = c.selEnd;
        InsertAtCaret(editor, c.inserted, c.maxBytes);
        EXPECT_EQ(editor.text, c.expected) << c.text;
        EXPECT_EQ(editor.selStart, c.caret) << c.text;
        EXPECT_EQ(editor.selEnd, c.caret) << c.text;
    }
    // Every line, whatever its ending, comes out ending in CRLF.
    EXPECT_EQ(LinesOfTextFile("a\r\nb\nc"), "a\r\nb\r\nc\r\n");
}

TEST(FrameEditorLimit, OldPartOfTheSameKindIsNotCountedTwice) {
    // A 30.0K picture replaced by a 45.0K one under 50K: the rest may hold 5.0K.
    EXPECT_TRUE(FrameEditor::FitsLimit(450, 300 + 50, 300, 50));
    EXPECT_FALSE(FrameEditor::FitsLimit(450, 300 + 51, 300, 50));
}

}  // namespace
}  // namespace mervane
