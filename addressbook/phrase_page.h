#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "addressbook/phrase_library.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
class PhraseInsertTarget;
struct MenuItem;

// The phrase page: the group tree, the phrase list of the current group and the phrase editor,
// the phrase menu, and the insert mode in which the same controls stand over a send page and
// hand the chosen phrase to that page's editor. The work is the PhraseLibrary's.
class PhrasePage : public Room {
public:
    // The phrase menu's text-file import and export: the page handles them where the menu is
    // shown.
    static constexpr int kCmdImportPhrases = 5140;
    static constexpr int kCmdExportPhrases = 5141;

    explicit PhrasePage(CTarvexDlg& dlg);
    ~PhrasePage() override;

    // A send page's "从短语仓库中添加": the phrase controls replace the page's own controls and
    // the phrase chosen goes to target (the MMS frame text or the SMS editor).
    void BeginInsert(PhraseInsertTarget& target);
    bool InsertMode() const { return m_target != nullptr; }
    // The library, once loaded at start-up (nullptr before).
    PhraseLibrary* Library() { return m_library.get(); }

    void OnStartLibraries() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;
    bool OnQueryClose() override;

private:
    // Groups.
    void FillGroupTree();
    std::optional<std::size_t> GroupOfItem(TreeItemId item) const;
    void OnGroupSelected(TreeItemId item);
    bool SettleModifiedGroup();
    void AddGroup();
    void RenameGroup(std::optional<std::size_t> index, const std::string& newName);
    void RemoveGroups();
    void ShowGroupChange(const PhraseLibrary::GroupResult& result);

    // Phrases.
    void ShowPhrases(std::optional<std::size_t> select);
    void SelectRow(std::optional<std::size_t> row);
    std::vector<std::size_t> SelectedRows() const;
    void OnEditorChanged();
    void ShowMenu(int row);
    void NewPhrase();
    void DeletePhrases();
    void ImportPhrases();
    void ExportPhrases();
    bool Save();

    // Insert mode.
    void InsertPhrase();
    void EndInsert();

    void Say(const std::string& text);

    CTarvexDlg& m_dlg;
    std::unique_ptr<PhraseLibrary> m_library;
    PhraseInsertTarget* m_target = nullptr;
    std::vector<int> m_coveredControls;  // the send page's controls hidden by insert mode
};

}  // namespace mervane
