/*
 * Carries out the MMS page's New, Open, Save and Save As on the one shared document, together with
 * its page controls and movie variables. Each command that replaces the document first passes
 * AskToSave, which may itself save. Opening reads into a copy and replaces the document only after
 * the read succeeded; NewMMSDocument then clears the page before ShowOpenedDocument publishes the
 * loaded slots. Saving picks a name through the chooser when needed and writes through an
 * MMSDocumentStore that is rebuilt from the program folder on each call.
 */
#include "mms/mms_document_commands.h"

#include <algorithm>

#include "mms/gbk_path.h"
#include "mms/select_mms_file.h"
#include "shell/control_ids.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {
constexpr const char* kPlaceholderText = "请在这里输入文字";
constexpr const char* kChangedQuestion = "手机报文件内容已改变，是否保存当前数据?";
constexpr int kUntitledLimit = 10000;  // 未命名-1 ... 未命名-9999
}  // namespace

MMSDocumentCommands::MMSDocumentCommands(CTarvexDlg& dlg, MMSDocument& document)
    : m_dlg(dlg), m_document(document) {}

MMSDocumentStore MMSDocumentCommands::Store() const {
    return MMSDocumentStore(m_dlg.ProgramFolder());
}

std::uint16_t MMSDocumentCommands::DefaultPlayTime() const {
    // A configured play time outside 1 to 600 seconds is pulled to the nearest bound, so 0 becomes
    // 1 and 900 becomes 600.
    return static_cast<std::uint16_t>(std::clamp(
        m_dlg.Settings().defaultPlayTime, MMSDocument::kMinPlayTime, MMSDocument::kMaxPlayTime));
}

void MMSDocumentCommands::NewMMSDocument() {
    const std::string subject =
        m_dlg.Config() ? m_dlg.Config()->ReadDefaultMmsTitle() : std::string("企业手机报");
    m_document.Reset(subject, DefaultPlayTime());

    ControlSet& controls = m_dlg.Controls();
    if (controls.Has(ctl::kMmsSendNow)) {
        controls.SetCheck(ctl::kMmsSendNow, 1);
        controls.SetCheck(ctl::kMmsSendLater, 0);
        controls.Enable(ctl::kMmsSchedulePicker, false);
    }
    if (controls.Has(ctl::kMmsTextEditor)) controls.SetText(ctl::kMmsTextEditor, kPlaceholderText);
    if (controls.Has(ctl::kPlayTimeEdit))
        controls.SetText(ctl::kPlayTimeEdit, std::to_string(DefaultPlayTime()));

    NavigationMovie& movie = m_dlg.Movie();
    for (int n = 1; n <= MMSDocument::kFrameCount; ++n)
        movie.SetVariable("PictureFile" + std::to_string(n), "");
    movie.SetVariable("MMSFileName", m_document.name);
    movie.SetVariable("SoundMark", "0");
    movie.SetVariable("AttachFileName", "");
    movie.SetVariable("TextMark", "0");
    movie.SetVariable("BrowseMode", "false");
    m_dlg.SetMMSStatus("选择");
}

bool MMSDocumentCommands::AskToSave() {
    // An unmodified document needs no question, so the command goes on as if No had been answered.
    if (!m_document.modified) return true;
    const int answer =
        m_dlg.GetUi().MessageBox(kChangedQuestion, MsgButtons::YesNoCancel, MsgIcon::Question);
    if (answer == kIdCancel) return false;
    // A save that fails or is cancelled keeps the document: nothing may be lost unasked.
    if (answer == kIdYes && !SaveMMSDocument(kSave)) {
        m_dlg.SetMMSStatus("保存文件失败");
        return false;
    }
    return true;
}

void MMSDocumentCommands::OnNewFile() {
    if (!AskToSave()) return;
    m_dlg.Movie().SetVariable("NewFile", "true");
    NewMMSDocument();
    if (m_refreshView) m_refreshView();
    m_dlg.SetMMSStatus("新建文件");
}

void MMSDocumentCommands::OnOpenFile() {
    if (!AskToSave()) return;
    const int opened = OpenMMSDocument();
    if (opened > 0) {
        m_dlg.SetMMSStatus("打开文件成功");
    } else {
        m_dlg.SetMMSStatus(opened == 0 ? "打开文件取消" : "打开文件失败");
    }
}

int MMSDocumentCommands::OpenMMSDocument() {
    const MMSDocumentStore store = Store();
    SelectMMSFile chooser(m_dlg.GetUi(), store.Folder(), SelectMMSFile::Mode::Open);
    const auto name = chooser.Run(m_document.name);
    if (!name) return 0;
    // The read goes into a copy, so a file that cannot be read leaves the current document and its
    // short-name counters untouched.
    MMSDocument opened = m_document;
    const auto result = store.Open(*name, opened, DefaultPlayTime());
    if (!result) return -1;
    // This call also resets m_document, which the next line overwrites. The order must stay so
    // that the page is cleared before the loaded document is shown.
    NewMMSDocument();  // the page's controls and variables of a fresh document
    m_document = std::move(opened);
    ShowOpenedDocument();
    return 1;
}

void MMSDocumentCommands::ShowOpenedDocument() {
    NavigationMovie& movie = m_dlg.Movie();
    movie.SetVariable("MMSFileName", m_document.name);
    for (int k = 0; k < MMSDocument::kFrameCount; ++k) {
        const MMSFrame& frame = m_document.frames[k];
        // Only slots with a picture set a variable; the other PictureFile variables stay empty
        // from the NewMMSDocument run just before.
        if (frame.HasPicture())
            movie.SetVariable("PictureFile" + std::to_string(k + 1), frame.ImageFileFullName);
    }
    m_document.currentFrame = 0;
    movie.SetVariable("SoundMark", std::to_string(m_document.soundMark));
    movie.SetVariable("TextMark", std::to_string(m_document.textMark));
    // The attachment name shown is the bare file name of the first slot's sound, and it is empty
    // when that slot has none.
    movie.SetVariable("AttachFileName",
                      std::string(gbkpath::BareName(m_document.frames[0].AudioFileFullName)));
    movie.SetVariable("NewFrameNo", "0");
    movie.SetVariable("SetFrameNo", "true");
    if (m_refreshView) m_refreshView();
}

void MMSDocumentCommands::OnSaveFile() {
    // A named, unchanged document whose file still exists is reported as saved without writing. An
    // untitled document, or one whose file has vanished, goes on to a real save.
    if (!m_document.modified && !m_document.IsUntitled() &&
        Store().Folder().Exists(m_document.name)) {
        m_dlg.SetMMSStatus("保存文件成功");
        return;
    }
    m_dlg.SetMMSStatus(SaveMMSDocument(kSave) ? "保存文件成功" : "保存文件失败");
}

void MMSDocumentCommands::OnSaveAs() {
    m_dlg.SetMMSStatus(SaveMMSDocument(kSaveAs) ? "保存文件成功" : "保存文件失败");
}

bool MMSDocumentCommands::SaveMMSDocument(SaveMode mode) {
    const MMSDocumentStore store = Store();
    std::string name = m_document.name;
    if (mode == kSaveAs || m_document.IsUntitled()) {
        // The proposal is the first free "未命名-N" with N from 1 to 9999. When all of these are
        // taken, the chooser starts from an empty name.
        const auto proposal =
            store.Folder().FirstFreeName(std::string(kUntitledDocumentName) + "-", kUntitledLimit);
        SelectMMSFile chooser(m_dlg.GetUi(), store.Folder(), SelectMMSFile::Mode::Save);
        const auto chosen = chooser.Run(proposal.value_or(""));
        if (!chosen) return false;
        name = *chosen;
    }
    const auto written = store.Save(m_document, name);
    // A folder that could not be created gets its own warning box before the plain failure.
    if (written.kind == MMSDocumentWriter::Result::Kind::FolderFailed) {
        m_dlg.GetUi().MessageBox("创建文件失败！", MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (!written.ok()) return false;  // still modified: the caller says "保存文件失败"
    // A copy leaves the document's name, its modified flag and the movie's file name as they were.
    if (mode != kSaveCopy) {
        m_document.name = name;
        m_document.modified = false;
        m_dlg.Movie().SetVariable("MMSFileName", name);
    }
    return true;
}

bool MMSDocumentCommands::QueryClose() { return AskToSave(); }

}  // namespace mervane
