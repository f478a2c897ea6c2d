#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mms/material_library.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;
class MmsPage;

// The material library page: the group tree 1036, the movie's fifteen thumbnails, the text box
// 1037, and the insertion of a material into the MMS page's current frame. The files are
// MaterialLibrary's.
class MaterialPage : public Room {
public:
    static constexpr int kPlaces = 15;  // thumbnails on the page

    MaterialPage(CTarvexDlg& dlg, MmsPage* mms);

    MaterialLibrary& Library() { return m_library; }
    const std::vector<std::string>& Materials() const { return m_files; }
    int FirstVisible() const { return m_first; }
    int Selected() const { return m_selected; }

    void OnStartLibraries() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;

private:
    void FillGroupTree();
    std::optional<std::size_t> GroupOfItem(int item) const;
    void LoadGroup(std::optional<std::size_t> group);
    void ShowThumbnails();
    void ShowCount();
    void MoveTo(int first);
    void Select(std::string_view argument);
    void ShowSelection();
    void AddGroup();
    void RenameGroup(std::optional<std::size_t> group, const std::string& name);
    void RemoveGroups();
    void AddMaterial();
    void EditMaterial();
    void DeleteMaterial();
    void Insert();
    void CloseInsert();
    void CancelInsert();
    void Status(const std::string& text);
    std::string GroupName() const;
    std::string MaterialPath(const std::string& file) const;  // GBK

    CTarvexDlg& m_dlg;
    MmsPage* m_mms;
    MaterialLibrary m_library;
    std::optional<std::size_t> m_group;
    std::vector<std::string> m_files;  // the group's pictures, as listed
    int m_first = 0;                   // first visible index
    int m_selected = -1;               // -1: none
    std::string m_selectedText;        // the selected material's text, for inserting
};

}  // namespace mervane
