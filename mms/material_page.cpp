/*
 * Keeps the current group index, that group's picture names, the first visible index and the
 * selected index, and shows them in the navigation movie as fifteen thumbnails with titles and a
 * count. Movie commands, menu ids and tree events are routed by OnCommand, OnMenuCommand and
 * OnControlEvent to the group, paging, selection and material methods. Those methods call
 * MaterialLibrary and then refresh the tree and thumbnails. LoadGroup resets paging and selection,
 * so it follows every change that can shift group indices. Insert places the selected picture into
 * the MMS page's current frame, splices the material's text into the frame's text editor and
 * leaves insert mode.
 */
#include "mms/material_page.h"

#include <algorithm>
#include <cstdio>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "common/ui.h"
#include "mms/gbk_path.h"
#include "mms/mms_page.h"
#include "mms/picture_codec.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

// Thumbnail titles are cut to this many GBK bytes.
constexpr std::size_t kTitleBytes = 34;  // a thumbnail's title
// Step of the first visible index for the line-up and line-down commands; the page commands step
// by kPlaces instead.
constexpr int kLine = 5;
// Pairs of a label and a semicolon-separated pattern list, each part ended by a bar and the whole
// by a double bar. The last pair lets any file through, and AddMaterial then checks the extension
// itself.
constexpr const char* kFilter =
    "图像文件(*.jpg,*.gif,*.png,*.bmp,*.tif)|*.jpg;*.gif;*.png;*.bmp;*.tif|jpg文件(*.jpg)|*.jpg|"
    "gif文件(*.gif)|*.gif|png文件(*.png)|*.png|bmp文件(*.bmp)|*.bmp|tif文件(*.tif)|*.tif|"
    "所有文件(*.*)|*.*||";
// One status message is shared by every step of an addition that can fail.
constexpr const char* kAddFailed = "添加图片失败！";

// The editor's working copy of a picture being added: it lives in TempMMSFile and goes on
// every way out of the addition.
class WorkingCopy {
public:
    explicit WorkingCopy(fs::path path) : m_path(std::move(path)) {}
    // The error code keeps removal from throwing. A GIF addition never writes the working file, so
    // a missing file here is the normal case.
    ~WorkingCopy() {
        std::error_code ec;
        fs::remove(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Rounds to the nearest kilobyte: 1535 bytes gives (1535+512)/1024 = 1 and 1536 gives 2. An
// unreadable size gives 0.
int KilobytesRounded(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    return ec ? 0 : static_cast<int>((bytes + 512) / 1024);
}

}  // namespace

// m_mms may be null; Insert and CancelInsert test it before use.
MaterialPage::MaterialPage(CTarvexDlg& dlg, MmsPage* mms)
    : m_dlg(dlg), m_mms(mms), m_library(files::FsPath(dlg.ProgramFolder().string())) {}

void MaterialPage::OnStartLibraries() {
    // The library is rebuilt so it follows the current program folder, then the group list is read
    // and the first group, or none for an empty list, is loaded.
    m_library = MaterialLibrary(files::FsPath(m_dlg.ProgramFolder().string()));
    m_library.Load();
    FillGroupTree();
    LoadGroup(m_library.Groups().Count() != 0 ? std::optional<std::size_t>(0) : std::nullopt);
}

void MaterialPage::Status(const std::string& text) {
    // Status text is cut to 255 GBK bytes before it reaches the movie.
    m_dlg.Movie().SetVariable("StatusInfo1", gbk::Cut(text, 255));
}

std::string MaterialPage::GroupName() const {
    // With no group the name is empty, so List and Read get an empty group name.
    return m_group ? m_library.Groups().Name(*m_group) : std::string();
}

std::string MaterialPage::MaterialPath(const std::string& file) const {
    return gbkpath::Join(gbkpath::Join(m_dlg.ProgramFolder().string() + "MMSSample", GroupName()),
                         file);
}

// ---- groups ----

void MaterialPage::FillGroupTree() {
    // Each tree item carries its group's list index as data, which GroupOfItem reads back.
    TreeModel& tree = m_dlg.Controls().Tree(ctl::kMaterialTree);
    tree.Clear();
    const auto& names = m_library.Groups().Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TreeItemId item = tree.Insert(kNoItem, names[i], static_cast<std::int64_t>(i));
        // Comparing the optional with i is false when no group is set, so nothing is selected
        // then.
        if (m_group == i) tree.SelectOnly(item);
    }
}

std::optional<std::size_t> MaterialPage::GroupOfItem(int item) const {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kMaterialTree).tree;
    if (!tree.Contains(item)) return std::nullopt;
    const auto index = static_cast<std::size_t>(tree.Item(item).data);
    // An item whose stored index is no longer in the list, for example after removals before a
    // refill, maps to no group.
    if (index >= m_library.Groups().Count()) return std::nullopt;
    return index;
}

void MaterialPage::LoadGroup(std::optional<std::size_t> group) {
    m_group = group;
    // Loading a group always returns to the top of the list and drops the selection and its text.
    m_files = group ? m_library.List(GroupName()) : std::vector<std::string>{};
    m_first = 0;
    m_selected = -1;
    m_selectedText.clear();
    ShowThumbnails();
    ShowCount();
}

void MaterialPage::AddGroup() {
    // The throwaway name only asks whether the list is full, so the user is not prompted in vain.
    // Any refusal of the typed name comes back from AddGroup instead.
    if (m_library.Groups().CheckNewGroup("x") == LibraryGroups::NameCheck::Full) return;
    const auto name =
        m_dlg.GetUi().PromptString("新建组", "请输入组名:", "", LibraryGroups::kTypedNameBytes);
    if (!name || name->empty()) return;
    if (m_library.AddGroup(*name).change != LibraryGroups::GroupChange::Done) return;
    // The new group is taken to be the last in the list.
    m_group = m_library.Groups().Count() - 1;
    FillGroupTree();
    LoadGroup(m_group);
}

void MaterialPage::RenameGroup(std::optional<std::size_t> group, const std::string& name) {
    if (!group || name.empty()) return;
    // The rename's result is not checked. The tree is refilled from the list whatever happened.
    m_library.RenameGroup(m_library.Groups().Name(*group), name);
    FillGroupTree();
    // Only a renamed group that is being shown is reloaded, so its files are listed from the
    // folder under its new name.
    if (m_group == group) LoadGroup(group);
}

void MaterialPage::RemoveGroups() {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kMaterialTree).tree;
    std::vector<std::string> names;
    // Names are collected first, because each removal shifts the indices stored in the tree items.
    for (TreeItemId item : tree.SelectedItems())
        if (auto group = GroupOfItem(item)) names.push_back(m_library.Groups().Name(*group));
    if (names.empty()) return;
    if (m_dlg.GetUi().MessageBox("您确定要删除当前数据吗?", MsgButtons::YesNoCancel,
                                 MsgIcon::Question) != kIdYes)
        return;
    for (const std::string& name : names) m_library.RemoveGroup(name);
    // Whether or not every removal worked, the view returns to the first group.
    m_group = m_library.Groups().Count() != 0 ? std::optional<std::size_t>(0) : std::nullopt;
    FillGroupTree();
    LoadGroup(m_group);
}

// ---- thumbnails ----

void MaterialPage::ShowThumbnails() {
    NavigationMovie& movie = m_dlg.Movie();
    movie.SetVariable("m_StartThrumbImageFile", std::to_string(m_first));
    // A value of -1 clears the movie's selection highlight. ShowSelection does not set it again.
    movie.SetVariable("m_CurSelectImageFile", "-1");
    for (int place = 0; place < kPlaces; ++place) {
        const int index = m_first + place;
        std::string path, title;
        // Places beyond the end of the list get an empty path and title, which blanks them.
        if (index < static_cast<int>(m_files.size())) {
            const std::string& file = m_files[index];
            path = MaterialPath(file);
            const auto material = m_library.Read(GroupName(), file);
            // A material whose text cannot be read is titled by its file name.
            title = gbk::Cut(material ? material->title : file, kTitleBytes);
        }
        movie.SetVariable("ThrumbImageFile" + std::to_string(place + 1), path);
        movie.SetVariable("m_ImageTitle" + std::to_string(place + 1), title);
    }
}

void MaterialPage::ShowCount() {
    m_dlg.Movie().SetVariable("m_EndThrumbImageFile", std::to_string(m_files.size()));
}

void MaterialPage::MoveTo(int first) {
    // Only the low end is clamped. A first index at or past the list's end leaves every place
    // blank.
    m_first = std::max(0, first);
    m_selected = -1;
    m_selectedText.clear();
    // The box shows the selected material's text; with none selected (a deleted one, say) it
    // shows nothing.
    m_dlg.Controls().SetText(ctl::kMaterialEdit, "");
    ShowThumbnails();
}

void MaterialPage::Select(std::string_view argument) {
    const int place = LeadingInt(argument);
    // The movie numbers places from 1. With m_first 10 and argument "3", the index is 12.
    const int index = m_first + place - 1;
    // A place the page does not show, or one past the list's end, selects nothing.
    if (place < 1 || place > kPlaces || index >= static_cast<int>(m_files.size())) return;
    m_selected = index;
    ShowSelection();
}

void MaterialPage::ShowSelection() {
    // Callers guarantee m_selected is a valid index into m_files.
    const std::string& file = m_files[m_selected];
    const fs::path path = files::FsPath(MaterialPath(file));
    const PixelSize size = PictureReader(path).ShownSize();
    const std::string_view extension = gbkpath::Extension(file);
    char status[256];
    // The file type is the extension without its dot: "0001.jpg" shows jpg.
    std::snprintf(status, sizeof status, "文件名:%s,文件类型:%s,图像尺寸:%dX%d,图像大小:%dK",
                  file.c_str(),
                  extension.empty() ? "未知" : std::string(extension.substr(1)).c_str(), size.width,
                  size.height, KilobytesRounded(path));
    Status(status);
    const auto material = m_library.Read(GroupName(), file);
    const int place = m_selected - m_first + 1;
    // The title is refreshed only when the selected material is among the shown places.
    if (place >= 1 && place <= kPlaces)
        m_dlg.Movie().SetVariable("m_ImageTitle" + std::to_string(place),
                                  gbk::Cut(material ? material->title : file, kTitleBytes));
    // The text is kept for Insert as well as shown in the box.
    m_selectedText = material ? material->text : std::string();
    m_dlg.Controls().SetText(ctl::kMaterialEdit, m_selectedText);
}

// ---- materials ----

void MaterialPage::AddMaterial() {
    if (!m_group) return;
    FileDialogSpec spec;
    spec.filter = kFilter;
    const auto chosen = m_dlg.GetUi().OpenFileDialog(spec);
    if (!chosen) return;
    // Prefixing "x" builds a file name from the lower-cased extension alone: "C:\A.JPG" is checked
    // as "x.jpg".
    if (!MaterialLibrary::IsPictureName("x" + gbk::FoldCaseAscii(gbkpath::Extension(*chosen)))) {
        Status("不支持该文件类型:" + *chosen);
        return;
    }
    std::string source = *chosen;
    const bool gif = gbk::FoldCaseAscii(gbkpath::Extension(*chosen)) == ".gif";
    // The working copy's file is removed by its destructor on every return below.
    WorkingCopy work(files::FsPath(m_dlg.ProgramFolder().string()) / "TempMMSFile" /
                     "MaterialWork.jpg");
    if (gif) {
        // A GIF is taken as it is, so its animation survives; one too large is refused before
        // the user writes a title for it.
        std::error_code ec;
        const std::uintmax_t bytes = fs::file_size(files::FsPath(source), ec);
        if (ec || bytes >= MaterialLibrary::kMaxGifBytes) {
            Status(kAddFailed);
            return;
        }
    } else {
        // The image editor writes its result to the working copy's path.
        EditImageForm edit{*chosen, files::GbkName(work.Path()), 40, 0};
        // A cancelled editor, or one that wrote no file, ends the addition.
        if (!m_dlg.GetUi().EditImageDialog(edit) || !files::FileExists(work.Path())) {
            Status(kAddFailed);
            return;
        }
        // From here on the edited working copy, not the chosen file, is what gets added.
        source = edit.output;
    }
    // Every new material gets its title and text in the material dialog, a GIF as well.
    const fs::path shown = files::FsPath(source);
    MaterialForm form;
    form.picture = source;
    const PixelSize size = PictureReader(shown).ShownSize();
    form.width = size.width;
    form.height = size.height;
    form.kilobytes = KilobytesRounded(shown);
    if (!m_dlg.GetUi().MaterialDialog(form)) {
        Status(kAddFailed);
        return;
    }
    // Add copies the source or converts it into the group's folder under a fresh number.
    const auto added = m_library.Add(GroupName(), source, form.title, form.text);
    if (added.kind == MaterialLibrary::AddResult::Kind::Full) {
        Status("该组文件太多，不能超过1000.");
        return;
    }
    if (!added.ok()) {
        Status(kAddFailed);
        return;
    }
    // The new name is appended without relisting the folder. The view then jumps to the last page:
    // with 20 files it starts at 5 and shows 5 to 19.
    m_files.push_back(added.file);
    const int count = static_cast<int>(m_files.size());
    MoveTo(count > kPlaces ? count - kPlaces : 0);
    ShowCount();
    Status("【" + added.file + "】已成功加入素材库！");
}

void MaterialPage::EditMaterial() {
    if (m_selected < 0) return;
    const std::string& file = m_files[m_selected];
    const fs::path path = files::FsPath(MaterialPath(file));
    const auto material = m_library.Read(GroupName(), file);
    MaterialForm form;
    form.picture = MaterialPath(file);
    const PixelSize size = PictureReader(path).ShownSize();
    form.width = size.width;
    form.height = size.height;
    form.kilobytes = KilobytesRounded(path);
    // Fields are prefilled only from a real text file, since otherwise the title is just the file
    // name.
    if (material && material->hasTextFile) {
        form.title = material->title;
        form.text = material->text;
    }
    if (!m_dlg.GetUi().MaterialDialog(form)) return;
    // The edit's result is not checked. ShowSelection rereads the title and text from the files.
    m_library.Edit(GroupName(), file, form.title, form.text);
    ShowSelection();
}

void MaterialPage::DeleteMaterial() {
    if (m_selected < 0) return;
    if (m_dlg.GetUi().MessageBox("您确定要删除选定的素材吗?", MsgButtons::YesNo,
                                 MsgIcon::Question) != kIdYes)
        return;
    // When the picture cannot be removed, the list and view stay as they are.
    if (!m_library.Remove(GroupName(), m_files[m_selected])) return;
    m_files.erase(m_files.begin() + m_selected);
    // MoveTo at the same first index clears the selection and the text box and redraws the page
    // without the removed file.
    MoveTo(m_first);
    ShowCount();
}

// ---- inserting into a frame ----

void MaterialPage::CloseInsert() {
    ControlSet& controls = m_dlg.Controls();
    // Leaving insert mode hides the library's tree and text box and shows again each MMS-page
    // control that is shown with that page.
    controls.Show(ctl::kMaterialTree, false);
    controls.Show(ctl::kMaterialEdit, false);
    for (const ControlSpec& spec : MainWindowControls())
        if (spec.page == kPageMms && spec.shownWithPage) controls.Show(spec.id, true);
    m_dlg.Movie().SetVariable("m_InsertMMSMode", "false");
}

void MaterialPage::Insert() {
    // With nothing selected there is no picture to insert: the command is ignored.
    if (!m_mms || m_selected < 0 || m_dlg.Movie().Variable("m_InsertMMSMode") != "true") return;
    m_mms->InsertPictureIntoFrame(MaterialPath(m_files[m_selected]));
    CloseInsert();

    MMSDocument& document = m_mms->Document();
    MMSFrame& frame = document.frames[document.currentFrame];
    ControlSet& controls = m_dlg.Controls();
    ControlState& editor = controls.Edit(ctl::kMmsTextEditor);
    // Placeholder text is replaced, not added to, and the frame stops counting it as a
    // placeholder.
    if (frame.TextIsPlaceholder == 1) {
        editor.text.clear();
        editor.selStart = editor.selEnd = 0;
        frame.TextIsPlaceholder = 0;
    }
    // The editor's selection is clamped into its text: a negative start becomes 0, and an end
    // before the start becomes the start.
    const std::size_t start =
        std::min<std::size_t>(std::max(0, editor.selStart), editor.text.size());
    const std::size_t end =
        std::clamp<std::size_t>(std::max(0, editor.selEnd), start, editor.text.size());
    // The selection is replaced by the material's text and the result cut to the frame's limit.
    // "abcd" with selection 1 to 3 and text "XY" gives "aXYd".
    editor.text = gbk::Cut(editor.text.substr(0, start) + m_selectedText + editor.text.substr(end),
                           MMSDocument::kMaxTextBytes);
    // The caret goes after the inserted text, 3 in the example above, but never past the cut
    // text's end.
    editor.selStart = editor.selEnd =
        static_cast<int>(std::min(start + m_selectedText.size(), editor.text.size()));
    // The document is marked unsubmitted before the frame takes the editor's text.
    document.submitted = false;
    m_mms->AddTextToFrame();
}

// ---- input ----

void MaterialPage::OnCommand(std::string_view command, std::string_view argument) {
    // The count is taken before dispatch; only the end-page command uses it.
    const int count = static_cast<int>(m_files.size());
    if (command == "IDF_ADDGROUP")
        AddGroup();
    else if (command == "IDF_RENAMEGROUP") {
        if (!m_group) return;
        const auto name = m_dlg.GetUi().PromptString("重命名组", "请输入组名:", GroupName(),
                                                     LibraryGroups::kTypedNameBytes);
        if (name) RenameGroup(m_group, *name);
    } else if (command == "IDF_REMOVEGROUP")
        RemoveGroups();
    else if (command == "IDF_HOMEPAGE")
        MoveTo(0);
    else if (command == "IDF_LASTPAGE")
        MoveTo(m_first - kPlaces);
    else if (command == "IDF_LASTLINE")
        MoveTo(m_first - kLine);
    else if (command == "IDF_NEXTLINE")
        MoveTo(m_first + kLine);
    else if (command == "IDF_NEXTPAGE")
        MoveTo(m_first + kPlaces);
    else if (command == "IDF_ENDPAGE")
        MoveTo(count > kPlaces ? count - kPlaces : 0);
    else if (command == "IDF_SELECTTHRUMBIMAGEFILE")
        Select(argument);
    else if (command == "IDF_INSERTMMS")
        Insert();
    else if (command == "IDF_CANCELINSERTMMS")
        CancelInsert();
}

void MaterialPage::CancelInsert() {
    CloseInsert();
    if (!m_mms) return;
    const MMSDocument& document = m_mms->Document();
    // The movie's picture variable for the current frame, numbered from 1, is reset to the frame's
    // own image, undoing any preview.
    m_dlg.Movie().SetVariable("PictureFile" + std::to_string(document.currentFrame + 1),
                              document.frames[document.currentFrame].ImageFileFullName);
}

void MaterialPage::OnMenuCommand(int id) {
    // The three menu ids map to deleting, editing and adding a material.
    if (id == 5106)
        DeleteMaterial();
    else if (id == 5107)
        EditMaterial();
    else if (id == 5108)
        AddMaterial();
}

void MaterialPage::OnControlEvent(const ControlEvent& event) {
    if (event.id != ctl::kMaterialTree) return;
    using T = ControlEvent::Type;
    if (event.type == T::TreeNotify && event.tree.code == TreeNotifyCode::SelChanged) {
        const auto group = GroupOfItem(event.tree.item);
        // Reselecting the group already shown does not reload it, so paging and selection survive.
        if (group && group != m_group) LoadGroup(group);
    } else if (event.type == T::TreeLabelEdited && m_dlg.CurrentPage() == kPageMaterial) {
        RenameGroup(GroupOfItem(event.tree.item), event.text);
    }
}

}  // namespace mervane
