#pragma once

#include <functional>

#include <filesystem>
#include <string>
#include <string_view>

#include "mms/frame_editor.h"
#include "mms/frame_sound_player.h"
#include "mms/mms_document.h"
#include "mms/mms_document_commands.h"
#include "mms/picture_settings.h"
#include "addressbook/phrase_insert_target.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;

// The MMS page: the main window's one MMS document, its frames on the movie's phone, the
// frame-text editor, play times, the status line and the preview. The edits themselves are
// FrameEditor's; the document commands are MMSDocumentCommands'.
class MmsPage : public Room, public PhraseInsertTarget {
public:
    explicit MmsPage(CTarvexDlg& dlg);

    MMSDocument& Document() { return m_document; }
    MMSDocumentCommands& DocumentCommands() { return m_documentCommands; }
    // The MMS account's channel, once the send side has parsed the accounts: channel 5 takes
    // ten frames only.
    void SetMmsChannel(int channel) { m_mmsChannel = channel; }
    std::function<void(PhraseInsertTarget&)> m_openPhrases;
    PhraseInsertTarget* m_smsEditor = nullptr;
    // The phrase library, opened for inserting into a target ("从短语仓库中添加"), and the SMS
    // pages' editor that takes a phrase when the command comes from an SMS page.
    void SetPhraseLibrary(std::function<void(PhraseInsertTarget&)> open,
                          PhraseInsertTarget* smsEditor) {
        m_openPhrases = std::move(open);
        m_smsEditor = smsEditor;
    }
    // A phrase into the frame-text editor at its caret (a slot showing the hint is emptied).
    void InsertPhrase(const std::string& phrase) override;

    void OnStartLibraries() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;
    void OnControlEvent(const ControlEvent& event) override;
    void OnTimer(int id) override;
    bool OnQueryClose() override;

    // Offered to the libraries that insert into the current frame.
    // The status line headed by the action text, stored for page 2 and shown.
    void SetMMSStatus(std::string_view action);
    // The current frame in the phone view: text box 1018 and the play-time edit.
    void RefreshFrameView();
    // Commits the frame-text editor to the current frame; false when it was refused.
    bool AddTextToFrame();
    // A picture file (GBK path) into the current frame, prepared and checked.
    void InsertPictureIntoFrame(const std::string& gbkPath);
    // The frame-text editor received the focus: a slot still showing the hint is emptied.
    void OnTextEditorFocus();

private:
    void SelectFrame(std::string_view argument);
    void FollowFrame(std::string_view argument);
    void ShowSelectedFrame();
    void ShowControls();
    void ReturnToCurrentFrame();
    void InsertFrame();
    void DeleteFrame();
    void PictureMenu();
    void PictureFromFile();
    void PictureFromClipboard();
    void PlacePicture(const std::filesystem::path& file, bool ownFile);
    void EditPicture(const std::filesystem::path& source);
    void DeletePicture();
    void AddSound();
    void DeleteSound();
    void DeleteText();
    void TextMenu();
    void OpenMaterialForInsert();
    void OpenPhrasesForInsert();
    void TextFromFile();
    void TakePlayTime();
    void TakeSubject();
    void TextEdited();
    void Preview();
    void FocusEditor();

    void SetThumbnail(int slot, bool withPicture);
    void ShowMarks();
    void ShowAttachment();
    void TooLarge();
    int LimitKb() const;
    std::filesystem::path TempFolder() const;
    FrameEditor Editor() { return FrameEditor(m_document, TempFolder()); }

    CTarvexDlg& m_dlg;
    MMSDocument m_document;
    MMSDocumentCommands m_documentCommands;
    FrameSoundPlayer m_player;
    PictureSettings m_pictureSettings;
    int m_mmsChannel = -1;
};

}  // namespace mervane
