/*
 * Declares QtUi, the adapter through which the core reaches the Qt window: every Ui call is
 * overridden and forwarded to the MainWindow reference or to a dialog's static Run. The media
 * classes and the busy window are only forward-declared here, so the destructor is defined in the
 * source file, where the unique_ptrs see complete types.
 */
#pragma once

#include <memory>

#include "common/ui.h"

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace mervane {

class MainWindow;
class CInitDevice;

// The Ui port over Qt: message boxes, menus, file dialogs and the feature dialogs, and the
// window's own services, all texts converted from GBK at this boundary.
class QtUi : public Ui {
public:
    // Only a reference is kept, so the window must outlive this object.
    explicit QtUi(MainWindow& window);
    ~QtUi() override;

    // Returns one of the core's kId values, not a QMessageBox code.
    int MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    int PopupMenu(const std::vector<MenuItem>& items) override;
    std::optional<std::string> OpenFileDialog(const FileDialogSpec& spec) override;
    std::optional<std::string> SaveFileDialog(const FileDialogSpec& spec) override;
    std::optional<std::string> PromptString(const std::string& title, const std::string& label,
                                            const std::string& initial,
                                            std::size_t maxBytes) override;
    // Each call creates a new busy window, replacing any previous one.
    void ShowBusy(const std::string& text) override;
    void HideBusy() override;
    void PlaySound(const std::string& path) override;
    void OpenHelp(const std::string& path) override;
    void ShowAbout() override;
    LoginChoice LoginDialog(LoginForm& form) override;
    bool NewUserDialog(NewUserForm& form) override;
    bool ChangePasswordDialog(ChangePwdForm& form) override;
    void StartTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void PostMessage(int message, std::int64_t wParam, std::int64_t lParam) override;
    void MinimizeWindow() override;
    void RestoreWindow() override;
    bool IsWindowMinimized() const override;
    void EndDialog() override;
    // mms (pictures).
    bool PictureSettingsDialog(PictureSettingsForm& form) override;
    bool EditImageDialog(EditImageForm& form) override;
    // mms (frames and preview).
    std::optional<std::string> ClipboardImage() override;
    void MmsPreviewDialog(const MmsPreviewForm& form) override;
    bool PlayMedia(const std::string& path) override;
    bool MediaPlaying() const override;
    void CloseMedia() override;
    void FocusControl(int id) override;
    void ScrollControl(int id, int lines) override;
    // mms (document).
    bool SelectFileDialog(SelectFileForm& form) override;
    bool MaterialDialog(MaterialForm& form) override;
    // addressbook.
    bool EditNameCardDialog(NameCardForm& form) override;
    void NumberReportDialog(const NumberReportForm& form) override;
    // shell (system page).
    bool ProxyDialog(ProxyForm& form) override;
    ForwardChoice ForwardDialog(ForwardForm& form) override;
    // messaging (send).
    bool SendProgress(const std::string& text, std::size_t done, std::size_t total) override;
    // A provider call's wait.
    void KeepAlive() override;

private:
    MainWindow& m_window;
    // Null while no busy window is up; SendProgress creates it on demand and HideBusy destroys it.
    std::unique_ptr<CInitDevice> m_busy;
    // Holds the last sound played, kept alive so playback continues after PlaySound returns.
    std::unique_ptr<QSoundEffect> m_sound;
    std::unique_ptr<QAudioOutput> m_mediaOutput;  // mms: the frame sound's device
    // Declared after m_mediaOutput, so on destruction the player goes first, the same order
    // CloseMedia uses.
    std::unique_ptr<QMediaPlayer> m_media;
};

}  // namespace mervane
