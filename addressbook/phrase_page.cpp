/*
 * Runs the phrase page: it keeps the group tree, the phrase list and the phrase editor in step
 * with a PhraseLibrary that OnStartLibraries creates. Every input handler returns early until the
 * library exists, so OnStartLibraries must run first. The private helpers dereference the library
 * without checking because they are only reached through those handlers. Group switches, renames,
 * closing and group removal first pass through SettleModifiedGroup, which may save through Save.
 * Insert mode hides the visible controls of the current send page and shows the phrase controls in
 * their place. It remembers what it hid so EndInsert can restore exactly that, and InsertPhrase
 * hands the editor text to the target.
 */
#include "addressbook/phrase_page.h"

#include "addressbook/book_texts.h"
#include "addressbook/group_question.h"
#include "addressbook/phrase_insert_target.h"
#include "common/file_names.h"
#include "shell/control_ids.h"
#include "shell/page_layout.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

// Ids of the page's own popup-menu commands; OnMenuCommand dispatches them together with the
// import and export ids declared in the header.
constexpr int kCmdDeletePhrases = 5103;
constexpr int kCmdEditPhrase = 5104;
constexpr int kCmdNewPhrase = 5105;

// File dialog filter in the bar-separated form: display text and pattern alternate, and a doubled
// bar ends the list.
constexpr const char* kTextFilter = "文本文件(*.txt)|*.txt|所有文件(*.*)|*.*||";

// Our own texts: the phrase library used to fail, import and export without a word.
constexpr const char* kSaveFailed = "保存短语失败！";
constexpr const char* kImportFailed = "导入文件失败！";
constexpr const char* kImported = "成功导入%d条短语";
constexpr const char* kExportDone = "导出文件成功！";
constexpr const char* kExportFailed = "导出文件失败！";
constexpr const char* kNewGroupTitle = "新建组";
constexpr const char* kRenameGroupTitle = "重命名组";
constexpr const char* kGroupNameLabel = "请输入组名:";

// The three controls that insert mode shows over a send page and EndInsert hides again when the
// current page is not the phrase page.
constexpr int kPhraseControls[] = {ctl::kPhraseTree, ctl::kPhraseList, ctl::kPhraseEdit};

}  // namespace

PhrasePage::PhrasePage(CTarvexDlg& dlg) : m_dlg(dlg) {}
PhrasePage::~PhrasePage() = default;

void PhrasePage::Say(const std::string& text) {
    m_dlg.GetUi().MessageBox(text, MsgButtons::Ok, MsgIcon::None);
}

// Roots the library at the program folder and loads its groups before anything reads Groups(). It
// then sets the two list columns, fills the tree and shows the current group's phrases with the
// first row selected.
void PhrasePage::OnStartLibraries() {
    m_library = std::make_unique<PhraseLibrary>(files::FsPath(m_dlg.ProgramFolder().string()));
    m_library->LoadPhraseGroups();
    ListModel& list = m_dlg.Controls().List(ctl::kPhraseList);
    list.columns = {{"编号", 48}, {"短语内容", 520}};
    FillGroupTree();
    ShowPhrases(0);
}

// ---- groups ----

void PhrasePage::FillGroupTree() {
    // Each tree item's data is its group index, which GroupOfItem reads back. Clear drops the
    // selection, so the current group is selected again after the rebuild.
    TreeModel& tree = m_dlg.Controls().Tree(ctl::kPhraseTree);
    tree.Clear();
    TreeItemId current = kNoItem;
    const std::vector<std::string>& names = m_library->Groups().Names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TreeItemId item = tree.Insert(kNoItem, names[i], static_cast<std::int64_t>(i));
        // CurrentGroup is an optional, so this comparison holds only when a group is current and
        // it is group i.
        if (m_library->CurrentGroup() == i) current = item;
    }
    if (current != kNoItem) tree.SelectOnly(current);
}

// Gives nullopt for an item no longer in the tree, or one whose stored index is at or past the
// group count. That happens when the tree was not refilled after groups changed.
std::optional<std::size_t> PhrasePage::GroupOfItem(TreeItemId item) const {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kPhraseTree).tree;
    if (!tree.Contains(item)) return std::nullopt;
    const auto index = static_cast<std::size_t>(tree.Item(item).data);
    if (index >= m_library->Groups().Count()) return std::nullopt;
    return index;
}

// Nothing to settle (no library, or no unsaved change) lets the caller go on. Otherwise the shared
// question decides, with Save as its save action, and false means the caller must stop.
bool PhrasePage::SettleModifiedGroup() {
    if (!m_library || !m_library->Modified()) return true;
    return mervane::SettleModifiedGroup(m_dlg.GetUi(), m_library->CurrentGroupName(),
                                        [this] { return Save(); });
}

void PhrasePage::OnGroupSelected(TreeItemId item) {
    const std::optional<std::size_t> index = GroupOfItem(item);
    // Selecting the group that is already current does nothing, so no question is asked and the
    // list is not reloaded.
    if (!index || index == m_library->CurrentGroup()) return;
    // When the user keeps the unsaved group, the tree has already moved its selection, so it is
    // rebuilt to point back at the current group.
    if (!SettleModifiedGroup()) {
        FillGroupTree();  // the current group stays selected
        return;
    }
    m_library->SelectGroup(*index);
    ShowPhrases(0);
}

// Refills both views after any add or rename, since the group names and the current group may both
// have changed. Only a failed write and a refusal for an unsafe name are reported; other refusals
// pass silently.
void PhrasePage::ShowGroupChange(const PhraseLibrary::GroupResult& result) {
    using C = PhraseLibrary::GroupChange;
    if (result.change == C::WriteFailed) Say(kSaveFailed);
    if (result.change == C::Refused && result.check == LibraryGroups::NameCheck::Unsafe)
        Say(book_texts::kGroupNameRefused);
    FillGroupTree();
    ShowPhrases(0);
}

void PhrasePage::AddGroup() {
    // At the format's group limit the command is silently ignored.
    if (m_library->Groups().Count() >= PhraseLibrary::ListFormat().maxGroups) return;
    // Pending edits of the current group are settled before the prompt; if the user declines, no
    // group is added.
    if (!SettleModifiedGroup()) return;
    const auto name = m_dlg.GetUi().PromptString(kNewGroupTitle, kGroupNameLabel, "",
                                                 LibraryGroups::kTypedNameBytes);
    // A cancelled prompt (nullopt) and an empty name both end here.
    if (!name || name->empty()) return;
    ShowGroupChange(m_library->AddGroup(*name));
}

// Shared by the rename command and the tree's label edit. A missing index or an empty new name
// leaves the group unchanged.
void PhrasePage::RenameGroup(std::optional<std::size_t> index, const std::string& newName) {
    if (!index || newName.empty()) return;
    ShowGroupChange(m_library->RenameGroup(*index, newName));
}

void PhrasePage::RemoveGroups() {
    const TreeModel& tree = m_dlg.Controls().Get(ctl::kPhraseTree).tree;
    std::vector<std::size_t> indexes;
    // All selected tree items count; those that no longer map to a group are skipped.
    for (TreeItemId item : tree.SelectedItems())
        if (auto index = GroupOfItem(item)) indexes.push_back(*index);
    if (indexes.empty()) return;
    // Only Yes proceeds; No and Cancel both leave the groups as they are.
    if (m_dlg.GetUi().MessageBox(book_texts::kDeleteGroupsQuestion, MsgButtons::YesNoCancel,
                                 MsgIcon::Question) != kIdYes)
        return;
    // The views are rebuilt even after a failed save, so they show what the library now holds.
    if (!m_library->RemoveGroups(indexes)) Say(kSaveFailed);
    FillGroupTree();
    ShowPhrases(0);
}

// ---- phrases ----

void PhrasePage::ShowPhrases(std::optional<std::size_t> select) {
    // Row i of the list is always Phrases()[i]. SelectRow, OnEditorChanged and the selection
    // handler rely on that.
    ListModel& list = m_dlg.Controls().List(ctl::kPhraseList);
    list.rows.clear();
    for (const PhraseLibrary::PhraseRow& row : m_library->Phrases())
        list.rows.push_back({{std::to_string(row.ordinal), row.text}});
    SelectRow(select);
}

// Clears every selection, then selects at most one row, scrolls to it and loads its text into the
// editor. A nullopt or out-of-range row empties the editor. For example, ShowPhrases(0) on an
// empty group leaves the editor blank.
void PhrasePage::SelectRow(std::optional<std::size_t> row) {
    ListModel& list = m_dlg.Controls().List(ctl::kPhraseList);
    for (ListRow& r : list.rows) r.selected = false;
    std::string text;
    if (row && *row < list.rows.size()) {
        list.rows[*row].selected = true;
        text = m_library->Phrases()[*row].text;
        m_dlg.Controls().ScrollListTo(ctl::kPhraseList, static_cast<int>(*row));
    }
    m_dlg.Controls().SetText(ctl::kPhraseEdit, text);
}

std::vector<std::size_t> PhrasePage::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (int r : m_dlg.Controls().Get(ctl::kPhraseList).list.SelectedRows())
        rows.push_back(static_cast<std::size_t>(r));
    return rows;
}

// Puts the editor text into the first selected row, or lets the library choose the row when
// nothing is selected. It then shows the changed phrase without rebuilding the whole list.
void PhrasePage::OnEditorChanged() {
    const std::vector<std::size_t> selected = SelectedRows();
    const std::optional<std::size_t> first =
        selected.empty() ? std::nullopt : std::optional<std::size_t>(selected.front());
    const std::size_t row = m_library->EditText(first, m_dlg.Controls().Text(ctl::kPhraseEdit));
    // at() throws if the library returns a row outside its phrase list.
    const PhraseLibrary::PhraseRow& phrase = m_library->Phrases().at(row);
    ControlSet& controls = m_dlg.Controls();
    // A row already in the list only has its cells rewritten. A row index at the list's end, such
    // as 3 for a three-row list, means the phrase is new.
    if (row < controls.Get(ctl::kPhraseList).list.rows.size()) {
        controls.EditListRow(ctl::kPhraseList, static_cast<int>(row)).cells = {
            std::to_string(phrase.ordinal), phrase.text};
        return;
    }
    // No row was there to take the text: the new one is shown and selected.
    ListModel& list = controls.List(ctl::kPhraseList);
    for (ListRow& r : list.rows) r.selected = false;
    list.rows.push_back({{std::to_string(phrase.ordinal), phrase.text}, 0, true});
}

// row is the list index under the mouse; a negative or out-of-range value means empty space, so
// only the row-independent entries are offered. Edit needs exactly one selected row, export needs
// at least one phrase, and a chosen id of 0 means the menu was dismissed.
void PhrasePage::ShowMenu(int row) {
    const bool hitRow = row >= 0 && static_cast<std::size_t>(row) < m_library->Phrases().size();
    std::vector<MenuItem> menu;
    if (hitRow) {
        menu.push_back({kCmdDeletePhrases, "删除短语"});
        if (SelectedRows().size() == 1) menu.push_back({kCmdEditPhrase, "修改短语"});
    }
    menu.push_back({kCmdNewPhrase, "新建短语"});
    // The entry with id 0 and the third field set sits between the phrase commands and the file
    // commands.
    menu.push_back({0, "", true});
    menu.push_back({kCmdImportPhrases, "从文本文件导入短语"});
    if (!m_library->Phrases().empty()) menu.push_back({kCmdExportPhrases, "导出短语到文本文件"});
    if (const int chosen = m_dlg.GetUi().PopupMenu(menu); chosen != 0) OnMenuCommand(chosen);
}

void PhrasePage::NewPhrase() {
    // Phrases belong to a group, so without a current group there is nowhere to add one.
    if (!m_library->CurrentGroup()) return;
    // The library returns the new phrase's row; it is selected and the editor focused so typing
    // goes straight into it.
    const std::size_t row = m_library->NewPhrase();
    ShowPhrases(row);
    m_dlg.GetUi().FocusControl(ctl::kPhraseEdit);
}

void PhrasePage::DeletePhrases() {
    const std::vector<std::size_t> rows = SelectedRows();
    if (rows.empty()) return;
    // The library deletes the selected rows and returns the row to select afterwards.
    ShowPhrases(m_library->DeletePhrases(rows));
}

void PhrasePage::ImportPhrases() {
    if (!m_library->CurrentGroup()) return;
    FileDialogSpec spec;
    spec.filter = kTextFilter;
    const auto file = m_dlg.GetUi().OpenFileDialog(spec);
    if (!file) return;
    // nullopt means the file could not be imported; otherwise the value is the count of phrases
    // added.
    const std::optional<std::size_t> added = m_library->ImportText(files::FsPath(*file));
    if (!added) {
        Say(kImportFailed);
        return;
    }
    ShowPhrases(0);
    std::string text = kImported;
    // kImported holds exactly one "%d", so find never returns npos here. With 12 phrases added,
    // the 12 takes its place.
    text.replace(text.find("%d"), 2, std::to_string(*added));
    Say(text);
}

void PhrasePage::ExportPhrases() {
    FileDialogSpec spec;
    spec.filter = kTextFilter;
    // The save dialog proposes the current group's name with a .txt ending.
    spec.initialPath = m_library->CurrentGroupName() + ".txt";
    const auto file = m_dlg.GetUi().SaveFileDialog(spec);
    if (!file) return;
    Say(m_library->ExportText(files::FsPath(*file)) ? kExportDone : kExportFailed);
}

bool PhrasePage::Save() {
    // Without a current group there is nothing to store, so callers such as SettleModifiedGroup
    // may go on.
    if (!m_library->CurrentGroup()) return true;  // no group, nothing to store
    if (!m_library->SavePhrases()) {
        // Still marked changed: leaving the group or closing asks again.
        m_dlg.GetUi().MessageBox(kSaveFailed, MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return true;
}

// ---- insert mode ----

void PhrasePage::BeginInsert(PhraseInsertTarget& target) {
    // Before the library is loaded, insert mode cannot start and m_target stays null.
    if (!m_library) return;
    ControlSet& controls = m_dlg.Controls();
    m_coveredControls.clear();
    for (const ControlSpec& spec : MainWindowControls()) {
        // Only visible controls of the current page are hidden and recorded, so EndInsert shows
        // exactly those and not controls that were already hidden.
        if (spec.page != m_dlg.CurrentPage() || !controls.Visible(spec.id)) continue;
        m_coveredControls.push_back(spec.id);
        controls.Show(spec.id, false);
    }
    for (int id : kPhraseControls) controls.Show(id, true);
    m_target = &target;
    // The movie is told that insert mode is on.
    m_dlg.Movie().SetVariable("m_InsertSMSMode", "true");
}

void PhrasePage::EndInsert() {
    ControlSet& controls = m_dlg.Controls();
    // Restores the send page's own controls and forgets them, so a later BeginInsert starts from
    // an empty record.
    for (int id : m_coveredControls) controls.Show(id, true);
    m_coveredControls.clear();
    // The phrase page itself keeps its controls.
    if (m_dlg.CurrentPage() != kPagePhrases)
        for (int id : kPhraseControls) controls.Show(id, false);
    m_target = nullptr;
}

void PhrasePage::InsertPhrase() {
    // The target and the editor text are taken before EndInsert, which clears m_target and may
    // hide the editor.
    PhraseInsertTarget* target = m_target;
    if (!target) return;
    const std::string phrase = m_dlg.Controls().Text(ctl::kPhraseEdit);
    EndInsert();
    target->InsertPhrase(phrase);
}

// ---- input ----

void PhrasePage::OnCommand(std::string_view command, std::string_view) {
    if (!m_library) return;
    if (command == "IDF_INSERTSMS") {
        InsertPhrase();
    } else if (command == "IDF_CANCELINSERTSMS") {
        // Cancelling outside insert mode is ignored.
        if (InsertMode()) EndInsert();
    } else if (command == "IDF_ADDGROUP") {
        AddGroup();
    } else if (command == "IDF_REMOVEGROUP") {
        RemoveGroups();
    } else if (command == "IDF_RENAMEGROUP") {
        // Renaming acts on the current group, not the tree selection. Pending edits are settled
        // first, then the prompt opens prefilled with the current name.
        const std::optional<std::size_t> index = m_library->CurrentGroup();
        if (!index || !SettleModifiedGroup()) return;
        const auto name = m_dlg.GetUi().PromptString(kRenameGroupTitle, kGroupNameLabel,
                                                     m_library->Groups().Name(*index),
                                                     LibraryGroups::kTypedNameBytes);
        if (name) RenameGroup(index, *name);
    } else if (command == "IDF_SAVEPHRASE") {
        Save();
    }
}

void PhrasePage::OnMenuCommand(int id) {
    if (!m_library) return;
    switch (id) {
        case kCmdDeletePhrases:
            DeletePhrases();
            break;
        case kCmdEditPhrase:
            // Editing needs no work of its own: the selected phrase is already in the editor,
            // which only gets the focus.
            m_dlg.GetUi().FocusControl(ctl::kPhraseEdit);
            break;
        case kCmdNewPhrase:
            NewPhrase();
            break;
        case kCmdImportPhrases:
            ImportPhrases();
            break;
        case kCmdExportPhrases:
            ExportPhrases();
            break;
        default:
            break;
    }
}

void PhrasePage::OnControlEvent(const ControlEvent& event) {
    if (!m_library) return;
    using T = ControlEvent::Type;
    // Label edits and the context menu act only on the phrase page. Tree selection, list selection
    // and editor changes act on any page, so insert mode over a send page can also switch groups
    // and pick phrases.
    const bool phrasePage = m_dlg.CurrentPage() == kPagePhrases;
    if (event.id == ctl::kPhraseTree) {
        if (event.type == T::TreeNotify && event.tree.code == TreeNotifyCode::SelChanged)
            OnGroupSelected(event.tree.item);
        else if (event.type == T::TreeLabelEditing && phrasePage)
            SettleModifiedGroup();
        else if (event.type == T::TreeLabelEdited && phrasePage)
            RenameGroup(GroupOfItem(event.tree.item), event.text);
    } else if (event.id == ctl::kPhraseList) {
        // The first selected row's phrase goes into the editor; the bounds check guards against a
        // list that is out of step with the library.
        if (event.type == T::ListSelChanged) {
            const std::vector<std::size_t> rows = SelectedRows();
            if (!rows.empty() && rows.front() < m_library->Phrases().size())
                m_dlg.Controls().SetText(ctl::kPhraseEdit, m_library->Phrases()[rows.front()].text);
        } else if (event.type == T::ContextMenu && phrasePage) {
            ShowMenu(event.index);
        } else if (event.type == T::DoubleClick && event.index >= 0 && InsertMode() &&
                   (m_dlg.CurrentPage() == kPageMms || m_dlg.CurrentPage() == kPageSms)) {
            InsertPhrase();
            m_dlg.Movie().SetVariable("m_InsertSMSMode", "false");
        }
    } else if (event.id == ctl::kPhraseEdit && event.type == T::TextChanged) {
        OnEditorChanged();
    }
}

// Closing is allowed only once the current group's changes are settled.
bool PhrasePage::OnQueryClose() { return SettleModifiedGroup(); }

}  // namespace mervane
