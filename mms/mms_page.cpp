/*
 * Runs the main window's MMS page: the dialog hands it movie commands, popup-menu ids, control
 * events and timer ticks, and it turns each into an edit of the one MMSDocument through a
 * FrameEditor built fresh by Editor() for each call, then pushes the frame's state back to the
 * controls and to the movie's variables. All handlers share the document's currentFrame, which
 * every view method indexes unchecked, its textChanged flag and each frame's TextIsPlaceholder.
 * Typed text lives only in the editor control until AddTextToFrame commits it, so switching frames
 * asks first. OnStartLibraries must run before the other handlers, since it sets up the picture
 * settings, the thumbnail source and the first empty document.
 */
#include "mms/mms_page.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "mms/editor_insertion.h"
#include "mms/frame_temp_files.h"
#include "mms/gbk_path.h"
#include "mms/mms_preview.h"
#include "mms/mms_status_line.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// The hint shown in the text editor for a frame whose TextIsPlaceholder is 1; OnTextEditorFocus
// compares the editor's text against it to tell the hint from typed text.
constexpr const char* kPlaceholderText = "请在这里输入文字";
// Description and pattern pairs separated by bars and closed by a double bar, handed to
// OpenFileDialog as the filter.
constexpr const char* kPictureFilter =
    "图像文件(*.jpg,*.gif,*.png,*.bmp,*.tif)|*.jpg;*.gif;*.png;*.bmp;*.tif|jpg文件(*.jpg)|*.jpg|"
    "gif文件(*.gif)|*.gif|png文件(*.png)|*.png|bmp文件(*.bmp)|*.bmp|tif文件(*.tif)|*.tif|"
    "所有文件(*.*)|*.*||";
// Office and video files are offered too, because the frame's sound slot holds any attachment:
// ShowAttachment shows AudioFileFullName as AttachFileName.
constexpr const char* kSoundFilter =
    "声音文件(*.amr,*.mid,*.midi,*.mp3)|*.amr;*.mid;*.midi;*.mp3|"
    "办公文件(*.txt,*.doc,*.xls,*.ppt,*.pdf,*.rtf)|*.txt;*.doc;*.xls;*.ppt;*.pdf;*.rtf|"
    "影视文件(*.3gp,*.3gpp,*.mp4,*.mpg4,*.avi,*.mpg,*.mpeg)|"
    "*.3gp;*.3gpp;*.mp4;*.mpg4;*.avi;*.mpg;*.mpeg|所有文件(*.*)|*.*||";
constexpr const char* kTextFilter = "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||";

// Menu ids returned by PopupMenu and routed back through m_dlg.OnMenuCommand; they must match the
// cases in OnMenuCommand.
constexpr int kCmdFromMaterial = 5109;
constexpr int kCmdPictureFile = 5110;
constexpr int kCmdPastePicture = 5138;
constexpr int kCmdFromPhrases = 5133;
constexpr int kCmdTextFile = 5134;

// Used by SelectFrame: with channel 5 only frames 0 to 9 can be chosen, and the movie is sent back
// to the current frame otherwise.
constexpr int kLastFrameOfChannel5 = 9;  // that channel's handsets take ten frames
constexpr int kEditorLeft = 40;          // the picture editor opens at the window's top, 40 in

// A frame number from the movie: decimal 0 to 11, anything else is no frame.
std::optional<int> FrameArgument(std::string_view argument) {
    // Examples: "7" and "07" give 7; "7a" fails the end check; "-1" parses but fails the range
    // check; "" fails with an error; "12" is out of range.
    int value = -1;
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), value);
    if (error != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
    if (value < 0 || value >= MMSDocument::kFrameCount) return std::nullopt;
    return value;
}

// With a limit of 50 the message names 50K.
std::string SizeLimitText(int limitKb) {
    return "总文件大小不能超过" + std::to_string(limitKb) + "K！";
}

}  // namespace

MmsPage::MmsPage(CTarvexDlg& dlg)
    : m_dlg(dlg), m_documentCommands(dlg, m_document), m_player(dlg.GetUi()) {}

std::filesystem::path MmsPage::TempFolder() const { return m_dlg.ProgramFolder() / "TempMMSFile"; }

int MmsPage::LimitKb() const {
    // The system page writes the limit the moment it changes; a hand-edited value is bounded.
    const int kb = m_dlg.Config() ? m_dlg.Config()->Sys().GetInt("彩信组", "FileSize", 50) : 50;
    return std::clamp(kb, 1, 100);
}

// The thumbnail lambda reads m_document each time it is called, so thumbnails follow later edits;
// the view refresh is registered before NewMMSDocument so any refresh the new document triggers
// redraws the page.
void MmsPage::OnStartLibraries() {
    const StartSettings& s = m_dlg.Settings();
    m_pictureSettings = PictureSettings::FromStored(s.autoCompress, s.imageWidth, s.imageHeight);
    m_dlg.SetThumbnailSource([this] {
        FrameThumbnails thumbnails;
        for (int k = 0; k < MMSDocument::kFrameCount; ++k)
            thumbnails.pictures[k] = m_document.frames[k].ImageFileFullName;
        thumbnails.textMask = m_document.textMark;
        thumbnails.soundMask = m_document.soundMark;
        return thumbnails;
    });
    m_documentCommands.SetViewRefresh([this] { ShowSelectedFrame(); });
    m_documentCommands.NewMMSDocument();
    ShowSelectedFrame();
    SetMMSStatus("选择");
}

bool MmsPage::OnQueryClose() { return m_documentCommands.QueryClose(); }

void MmsPage::OnCommand(std::string_view command, std::string_view argument) {
    // Runs a document command and compares the page status before and after: only a changed status
    // that does not start with "【" is rebuilt into a status line by SetMMSStatus; any other status
    // stays as the command set it.
    const auto documentCommand = [&](void (MMSDocumentCommands::*run)()) {
        const std::string before = m_dlg.PageStatus(kPageMms);
        (m_documentCommands.*run)();
        // The document commands name their outcome; the line tells it with the frame's state.
        const std::string outcome = m_dlg.PageStatus(kPageMms);
        if (outcome != before && outcome.rfind("【", 0) != 0) SetMMSStatus(outcome);
    };
    // Commands not listed here are ignored; IDF_SETPICTURE is also ignored until a config is
    // loaded.
    if (command == "IDF_NEWFILE") documentCommand(&MMSDocumentCommands::OnNewFile);
    else if (command == "IDF_OPENFILE") documentCommand(&MMSDocumentCommands::OnOpenFile);
    else if (command == "IDF_SAVEFILE") documentCommand(&MMSDocumentCommands::OnSaveFile);
    else if (command == "IDF_SAVEAS") documentCommand(&MMSDocumentCommands::OnSaveAs);
    else if (command == "IDF_BROWSE") Preview();
    else if (command == "IDF_ADDPICTURE") PictureMenu();
    else if (command == "IDF_DELETEPICTURE") DeletePicture();
    else if (command == "IDF_ADDSOUND") AddSound();
    else if (command == "IDF_DELETESOUND") DeleteSound();
    else if (command == "IDF_ADDTEXT") AddTextToFrame();
    else if (command == "IDF_DELETETEXT") DeleteText();
    else if (command == "IDF_INSERTTEXT") TextMenu();
    else if (command == "IDF_MANUALSELECTFRAME") SelectFrame(argument);
    else if (command == "IDF_AUTOSELECTFRAME") FollowFrame(argument);
    else if (command == "IDF_BROWSEUP") m_dlg.GetUi().ScrollControl(ctl::kMmsFrameTextView, -1);
    else if (command == "IDF_BROWSEDOWN") m_dlg.GetUi().ScrollControl(ctl::kMmsFrameTextView, 1);
    else if (command == "IDF_INSERTFRAME") InsertFrame();
    else if (command == "IDF_DELETEFRAME") DeleteFrame();
    else if (command == "IDF_SETPICTURE" && m_dlg.Config())
        SetMMSStatus(SetPictureSettings(m_dlg.GetUi(), *m_dlg.Config(), m_pictureSettings));
}

void MmsPage::OnMenuCommand(int id) {
    switch (id) {
        case kCmdFromMaterial: OpenMaterialForInsert(); break;
        case kCmdPictureFile: PictureFromFile(); break;
        case kCmdPastePicture: PictureFromClipboard(); break;
        case kCmdFromPhrases: OpenPhrasesForInsert(); break;
        case kCmdTextFile: TextFromFile(); break;
        default: break;
    }
}

void MmsPage::OnControlEvent(const ControlEvent& event) {
    using T = ControlEvent::Type;
    switch (event.id) {
        // Clicking either play-time option only updates the status line; TakePlayTime reads the
        // choice later from the check state of kPlayTimeAllFrames.
        case ctl::kPlayTimeThisFrame:
        case ctl::kPlayTimeAllFrames:
            if (event.type == T::Clicked)
                SetMMSStatus(event.id == ctl::kPlayTimeThisFrame ? "设置当前帧播放时间" : "设置所有帧播放时间");
            break;
        case ctl::kPlayTimeEdit:
            if (event.type == T::FocusLost) TakePlayTime();
            break;
        case ctl::kMmsSubject:
            if (event.type == T::FocusLost) TakeSubject();
            break;
        case ctl::kMmsTextEditor:
            if (event.type == T::TextChanged) TextEdited();
            if (event.type == T::FocusGained) OnTextEditorFocus();
            break;
        default: break;
    }
}

void MmsPage::OnTimer(int id) {
    if (id == kTimerSound) m_player.OnWatchdogTick();
}

void MmsPage::SetMMSStatus(std::string_view action) {
    m_dlg.SetMMSStatus(MmsStatusLine(action, m_document));
}

// ---- the frame on the page ----

void MmsPage::RefreshFrameView() {
    const MMSFrame& frame = m_document.frames[m_document.currentFrame];
    ControlSet& controls = m_dlg.Controls();
    // Below the picture when there is one, over the whole screen of the phone otherwise.
    controls.Edit(ctl::kMmsFrameTextView).rect =
        frame.HasPicture() ? Rect{633, 274, 144, 114} : Rect{633, 160, 144, 228};
    // The phone view shows nothing for a hint-only frame, while ShowSelectedFrame puts the hint
    // itself into the editor.
    controls.SetText(ctl::kMmsFrameTextView, frame.TextIsPlaceholder == 1 ? std::string() : frame.Text);
    controls.SetText(ctl::kPlayTimeEdit, std::to_string(frame.PlayTime));
}

void MmsPage::ShowControls() {
    ControlSet& controls = m_dlg.Controls();
    const MMSFrame& frame = m_document.frames[m_document.currentFrame];
    controls.SetText(ctl::kMmsSubject, m_document.subject);
    controls.SetText(ctl::kPlayTimeEdit, std::to_string(frame.PlayTime));
    controls.Edit(ctl::kPlayTimeSpin).pos = frame.PlayTime;
}

void MmsPage::ShowSelectedFrame() {
    const MMSFrame& frame = m_document.frames[m_document.currentFrame];
    // Fills the attachment name, the editor text, the phone view and the subject and play-time
    // controls, all from the frame at currentFrame.
    ShowAttachment();
    m_dlg.Controls().SetText(ctl::kMmsTextEditor, frame.TextIsPlaceholder == 1 ? kPlaceholderText : frame.Text);
    RefreshFrameView();
    ShowControls();
}

void MmsPage::ShowAttachment() {
    const MMSFrame& frame = m_document.frames[m_document.currentFrame];
    m_dlg.Movie().SetVariable("AttachFileName", std::string(gbkpath::BareName(frame.AudioFileFullName)));
}

void MmsPage::ShowMarks() {
    m_dlg.Movie().SetVariable("TextMark", std::to_string(m_document.textMark));
    m_dlg.Movie().SetVariable("SoundMark", std::to_string(m_document.soundMark));
}

void MmsPage::SetThumbnail(int slot, bool withPicture) {
    // Movie variables count from 1: slot 0 sets "PictureFile1". Without a picture the name is set
    // empty.
    m_dlg.Movie().SetVariable("PictureFile" + std::to_string(slot + 1),
                              withPicture ? m_document.frames[slot].ImageFileFullName : std::string());
}

void MmsPage::ReturnToCurrentFrame() {
    // Undoes a frame change the movie has already shown, by telling it to go back to currentFrame.
    m_dlg.Movie().SetVariable("NewFrameNo", std::to_string(m_document.currentFrame));
    m_dlg.Movie().SetVariable("SetFrameNo", "true");
}

void MmsPage::SelectFrame(std::string_view argument) {
    const std::optional<int> frame = FrameArgument(argument);
    if (!frame) return;
    if (m_mmsChannel == 5 && *frame > kLastFrameOfChannel5) {
        ReturnToCurrentFrame();
        return;
    }
    // Unsaved text prompts first; answering Yes but having the commit refused keeps the current
    // frame. Answering No lets ShowSelectedFrame overwrite the editor, so the typed text is
    // dropped.
    if (m_document.textChanged) {
        const int answer = m_dlg.GetUi().MessageBox("文字内容已改变，是否添加到本帧?", MsgButtons::YesNo,
                                                    MsgIcon::Question);
        if (answer == kIdYes && !AddTextToFrame()) {
            ReturnToCurrentFrame();
            return;
        }
    }
    m_document.currentFrame = *frame;
    ShowSelectedFrame();
    SetMMSStatus("选择");
    // Cleared last, after the editor has been refilled with the new frame's text, so the new frame
    // starts without pending changes.
    m_document.textChanged = false;
}

void MmsPage::FollowFrame(std::string_view argument) {
    const std::optional<int> frame = FrameArgument(argument);
    if (!frame) return;
    // The user is still typing in the frame the movie shows.
    if (*frame == m_document.currentFrame && m_document.textChanged) return;
    m_document.currentFrame = *frame;
    ShowSelectedFrame();
    SetMMSStatus("选择");
    const MMSFrame& shown = m_document.frames[*frame];
    if (shown.HasSound()) m_player.Play(shown.AudioFileFullName, shown.AudioLen);
}

void MmsPage::InsertFrame() {
    // FrameEditor refuses when every frame is in use. After the insert the frames from current
    // onward have moved down one slot, so their old thumbnails are cleared here and the new empty
    // current slot is blanked.
    if (!Editor().InsertFrame()) {
        m_dlg.GetUi().MessageBox("使用帧数已满，无法插入新帧！", MsgButtons::Ok, MsgIcon::None);
        return;
    }
    const int current = m_document.currentFrame;
    for (int k = MMSDocument::kFrameCount - 1; k > current; --k) SetThumbnail(k, false);
    m_dlg.Controls().SetText(ctl::kMmsTextEditor, "");
    ShowMarks();
    SetThumbnail(current, false);
    ShowAttachment();
    RefreshFrameView();
    ShowControls();
    SetMMSStatus("插入帧成功");
    // The moved pictures reach the movie with the next thumbnail tick.
    m_dlg.SetThumbnailsChanged();
}

void MmsPage::DeleteFrame() {
    if (m_dlg.GetUi().MessageBox("您确定要删除当前帧吗?", MsgButtons::YesNo, MsgIcon::Question) != kIdYes)
        return;
    Editor().DeleteFrame();
    const int current = m_document.currentFrame;
    // After a delete each later frame has moved up one slot: with 12 frames, slots current to 10
    // are redrawn from their new pictures and slot 11, which nothing moved into, is cleared.
    for (int k = current; k < MMSDocument::kFrameCount - 1; ++k) SetThumbnail(k, true);
    m_dlg.Controls().SetText(ctl::kMmsTextEditor, m_document.frames[current].Text);
    ShowMarks();
    SetThumbnail(MMSDocument::kFrameCount - 1, false);
    ShowAttachment();
    RefreshFrameView();
    ShowControls();
    SetMMSStatus("删除帧成功");
}

// ---- pictures ----

void MmsPage::PictureMenu() {
    // The paste entry's state follows whether the clipboard holds an image when the menu opens.
    const bool pasteable = m_dlg.GetUi().ClipboardImage().has_value();
    const std::vector<MenuItem> menu = {
        {kCmdFromMaterial, "从彩信仓库中添加"},
        {kCmdPictureFile, "从文件夹中添加"},
        {kCmdPastePicture, "粘贴图片", false, pasteable},
    };
    // A result of 0 means nothing was chosen; any other id goes through the dialog to
    // OnMenuCommand.
    if (const int chosen = m_dlg.GetUi().PopupMenu(menu); chosen != 0) m_dlg.OnMenuCommand(chosen);
}

void MmsPage::OpenMaterialForInsert() {
    ControlSet& controls = m_dlg.Controls();
    if (m_dlg.CurrentPage() == kPageMms) {
        // Every control of the MMS page is hidden so that the material tree and its edit take the
        // page over; the movie is switched into insert mode either way.
        for (const ControlSpec& spec : MainWindowControls())
            if (spec.page == kPageMms) controls.Show(spec.id, false);
    }
    controls.Show(ctl::kMaterialTree, true);
    controls.Show(ctl::kMaterialEdit, true);
    m_dlg.Movie().SetVariable("m_InsertMMSMode", "true");
    if (m_dlg.CurrentPage() == kPageMms) SetMMSStatus("插入图片");
}

void MmsPage::OpenPhrasesForInsert() {
    // The phrase library shows its controls over the page and hands the chosen phrase to the
    // editor of the page the command came from.
    if (!m_openPhrases) return;
    if (m_dlg.CurrentPage() == kPageMms) {
        SetMMSStatus("插入文字");
        m_openPhrases(*this);
    } else if (m_smsEditor) {
        m_openPhrases(*m_smsEditor);
    }
}

void MmsPage::InsertPhrase(const std::string& phrase) {
    MMSFrame& frame = m_document.frames[m_document.currentFrame];
    ControlState& editor = m_dlg.Controls().Edit(ctl::kMmsTextEditor);
    if (frame.TextIsPlaceholder == 1) {
        editor.text.clear();
        frame.TextIsPlaceholder = 0;
    }
    // The phrase is inserted at the caret with the text capped at kMaxTextBytes; it reaches the
    // frame only when AddTextToFrame commits the editor.
    InsertAtCaret(editor, phrase, MMSDocument::kMaxTextBytes);
    m_document.textChanged = true;
    m_document.submitted = false;
    m_dlg.GetUi().FocusControl(ctl::kMmsTextEditor);
}

void MmsPage::PictureFromFile() {
    const int current = m_document.currentFrame;
    // The thumbnail is blanked while the dialog is open and restored when it is cancelled.
    SetThumbnail(current, false);
    const auto file = m_dlg.GetUi().OpenFileDialog({"", kPictureFilter, ""});
    if (!file) {
        SetThumbnail(current, true);
        return;
    }
    // Matches ".gif" anywhere in the case-folded path, so "A.GIF" matches; GIFs skip the picture
    // editor as if auto-compression were on.
    const bool gif = gbk::FoldCaseAscii(*file).find(".gif") != std::string::npos;
    if (m_pictureSettings.autoCompress || gif) InsertPictureIntoFrame(*file);
    else EditPicture(files::FsPath(*file));
}

void MmsPage::PictureFromClipboard() {
    const int current = m_document.currentFrame;
    SetThumbnail(current, false);
    const std::optional<std::string> image = m_dlg.GetUi().ClipboardImage();
    // The clipboard image is saved as a bitmap in TempFolder; no image or a failed save restores
    // the thumbnail.
    const auto bitmap = image ? tempfiles::SaveClipboardBitmap(*image, TempFolder()) : std::nullopt;
    if (!bitmap) {
        SetThumbnail(current, true);
        return;
    }
    if (m_pictureSettings.autoCompress) PlacePicture(*bitmap, false);
    else EditPicture(*bitmap);
}

void MmsPage::EditPicture(const std::filesystem::path& source) {
    // The editor writes a fresh file; the frame's own picture stays until the new one passed.
    EditImageForm form{files::GbkName(source), files::GbkName(Editor().FreshPictureFile()), kEditorLeft, 0};
    if (!m_dlg.GetUi().EditImageDialog(form)) {
        SetThumbnail(m_document.currentFrame, true);
        return;
    }
    PlacePicture(files::FsPath(form.output), true);
}

void MmsPage::InsertPictureIntoFrame(const std::string& gbkPath) {
    PlacePicture(files::FsPath(gbkPath), false);
}

void MmsPage::PlacePicture(const std::filesystem::path& file, bool ownFile) {
    const int current = m_document.currentFrame;
    SetThumbnail(current, false);
    // Only Done and TooLarge are reported; any other outcome silently restores the thumbnail.
    const FrameEditor::Outcome outcome = Editor().AddPicture(file, m_pictureSettings, LimitKb(), ownFile);
    if (outcome == FrameEditor::Outcome::Done) {
        SetThumbnail(current, true);
        // The phone view is redrawn because the text box's rectangle depends on whether the frame
        // has a picture.
        RefreshFrameView();
        SetMMSStatus("添加图片成功");
        return;
    }
    if (outcome == FrameEditor::Outcome::TooLarge) {
        TooLarge();
        SetMMSStatus("添加图片失败");
    }
    SetThumbnail(current, true);
}

void MmsPage::DeletePicture() {
    Editor().RemovePicture();
    SetThumbnail(m_document.currentFrame, false);
    SetMMSStatus("删除图片成功");
}

void MmsPage::TooLarge() {
    m_dlg.GetUi().MessageBox(SizeLimitText(LimitKb()), MsgButtons::Ok, MsgIcon::None);
}

// ---- sounds and attachments ----

void MmsPage::AddSound() {
    const auto file = m_dlg.GetUi().OpenFileDialog({"", kSoundFilter, ""});
    if (!file) return;
    // Outcomes other than Done and TooLarge only set the failure status, with no message.
    switch (Editor().AddSound(*file, LimitKb())) {
        case FrameEditor::Outcome::Done:
            ShowMarks();
            ShowAttachment();
            SetMMSStatus("添加附件成功");
            break;
        case FrameEditor::Outcome::TooLarge:
            TooLarge();
            SetMMSStatus("添加附件失败");
            break;
        default: SetMMSStatus("添加附件失败"); break;
    }
}

void MmsPage::DeleteSound() {
    // Playback is stopped before the frame loses its sound.
    m_player.Close();
    Editor().RemoveSound();
    ShowMarks();
    ShowAttachment();
    SetMMSStatus("删除附件成功");
}

// ---- texts ----

void MmsPage::FocusEditor() {
    m_dlg.GetUi().FocusControl(ctl::kMmsTextEditor);
    OnTextEditorFocus();
}

void MmsPage::OnTextEditorFocus() {
    MMSFrame& frame = m_document.frames[m_document.currentFrame];
    if (frame.TextIsPlaceholder != 1) return;
    // The editor may have kept the focus while another frame was chosen on the movie; what
    // the user typed over the hint since then is his text, not the hint.
    if (m_dlg.Controls().Text(ctl::kMmsTextEditor) == kPlaceholderText)
        m_dlg.Controls().SetText(ctl::kMmsTextEditor, "");
    // The frame's own text is cleared too, so its hint is no longer taken for text.
    frame.Text.clear();
    frame.TextIsPlaceholder = 0;
}

bool MmsPage::AddTextToFrame() {
    FrameEditor editor = Editor();
    // A frame still showing the hint has nothing to commit: its text is removed and the call
    // counts as success, so SelectFrame goes on to the new frame.
    if (m_document.frames[m_document.currentFrame].TextIsPlaceholder == 1) {
        FocusEditor();
        editor.RemoveText();
        ShowMarks();
        SetMMSStatus("添加文字");
        return true;
    }
    const std::string text = m_dlg.Controls().Text(ctl::kMmsTextEditor);
    const FrameEditor::TextResult result = editor.SetText(text, LimitKb(), m_dlg.Forbidden());
    switch (result.outcome) {
        case FrameEditor::Outcome::Done: break;
        case FrameEditor::Outcome::ForbiddenWord: {
            m_dlg.GetUi().MessageBox("您编辑的短信有敏感文字，敬请删除，谢谢。", MsgButtons::Ok, MsgIcon::None);
            ControlState& editorState = m_dlg.Controls().Edit(ctl::kMmsTextEditor);
            // Selects the word found, e.g. position 5 and length 2 select bytes 5 to 7, so the
            // user sees what to remove.
            editorState.selStart = static_cast<int>(result.finding->position);
            editorState.selEnd = static_cast<int>(result.finding->position + result.finding->length);
            FocusEditor();
            return false;
        }
        case FrameEditor::Outcome::TextTooLong:
            m_dlg.GetUi().MessageBox("每帧文件大小不能超过20K！", MsgButtons::Ok, MsgIcon::None);
            SetMMSStatus("添加文字失败");
            return false;
        // Any other refusal is reported as the total size limit.
        default:
            TooLarge();
            SetMMSStatus("添加文字失败");
            return false;
    }
    // Cleared only when the commit succeeds, so a refused commit keeps SelectFrame's prompt coming
    // back.
    m_document.textChanged = false;
    ShowMarks();
    RefreshFrameView();
    SetMMSStatus("添加文字成功");
    return true;
}

void MmsPage::DeleteText() {
    Editor().RemoveText();
    ShowMarks();
    RefreshFrameView();
    SetMMSStatus("删除成功");
}

void MmsPage::TextMenu() {
    const std::vector<MenuItem> menu = {
        {kCmdFromPhrases, "从短语仓库中添加"},
        {kCmdTextFile, "从文本文件中添加"},
    };
    if (const int chosen = m_dlg.GetUi().PopupMenu(menu); chosen != 0) m_dlg.OnMenuCommand(chosen);
}

void MmsPage::TextFromFile() {
    // The SMS insert flag is reset even when the command came from another page.
    m_dlg.Movie().SetVariable("m_InsertSMSMode", "false");
    if (m_dlg.CurrentPage() != kPageMms) return;  // the SMS pages read into their own editors
    const auto file = m_dlg.GetUi().OpenFileDialog({"", kTextFilter, ""});
    if (!file) return;
    const std::optional<std::string> bytes = files::ReadFile(files::FsPath(*file));
    if (!bytes) return;

    MMSFrame& frame = m_document.frames[m_document.currentFrame];
    ControlState& editor = m_dlg.Controls().Edit(ctl::kMmsTextEditor);
    if (frame.TextIsPlaceholder == 1) {
        editor.text.clear();
        frame.TextIsPlaceholder = 0;
    }
    // The file's lines are inserted at the caret, capped at kMaxTextBytes, and wait in the editor
    // like typed text until committed.
    InsertAtCaret(editor, LinesOfTextFile(*bytes), MMSDocument::kMaxTextBytes);
    m_document.textChanged = true;
    m_document.submitted = false;
    m_dlg.GetUi().FocusControl(ctl::kMmsTextEditor);
}

void MmsPage::TextEdited() {
    m_document.textChanged = true;
    const std::string& text = m_dlg.Controls().Text(ctl::kMmsTextEditor);
    // Text typed or pasted past kMaxTextBytes is cut back to that many bytes at once.
    if (text.size() > MMSDocument::kMaxTextBytes)
        m_dlg.Controls().SetText(ctl::kMmsTextEditor, gbk::Cut(text, MMSDocument::kMaxTextBytes));
}

// ---- play time, subject, preview ----

void MmsPage::TakePlayTime() {
    const std::string& text = m_dlg.Controls().Text(ctl::kPlayTimeEdit);
    const std::string_view value = gbk::Trim(text);
    int seconds = 0;
    // The trimmed text must be a whole integer: " 30 " gives 30 while "30s" fails; a value
    // FrameEditor refuses gets the same warning.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    const bool whole = error == std::errc() && end == value.data() + value.size();
    const bool allFrames = m_dlg.Controls().Check(ctl::kPlayTimeAllFrames) != 0;
    if (whole && Editor().SetPlayTime(seconds, allFrames)) return;
    m_dlg.GetUi().MessageBox("请输入一个在 1 和 600 之间的整数。", MsgButtons::Ok, MsgIcon::Warning);
    // As the dialog's validation does: back to the edit with the refused value selected, so
    // the value shown is never taken for the frame's play time.
    ControlState& edit = m_dlg.Controls().Edit(ctl::kPlayTimeEdit);
    edit.selStart = 0;
    edit.selEnd = static_cast<int>(edit.text.size());
    m_dlg.GetUi().FocusControl(ctl::kPlayTimeEdit);
}

void MmsPage::TakeSubject() {
    // Runs on every focus loss, so the document is marked changed even when the subject was not
    // edited.
    m_document.subject = gbk::Cut(m_dlg.Controls().Text(ctl::kMmsSubject), MMSDocument::kMaxSubjectBytes);
    m_document.MarkChanged();
}

void MmsPage::Preview() {
    const std::optional<MmsPreviewForm> form = BuildMmsPreview(m_document, m_dlg.ProgramFolder(), TempFolder());
    // BuildMmsPreview gives no form when there is nothing to preview; the status line is set in
    // both cases.
    if (form) m_dlg.GetUi().MmsPreviewDialog(*form);
    else m_dlg.GetUi().MessageBox("没有可预览的内容!", MsgButtons::Ok, MsgIcon::None);
    SetMMSStatus("浏览文件");
}

}  // namespace mervane
