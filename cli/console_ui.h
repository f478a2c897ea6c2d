#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/ui.h"

namespace mervane::cli {

// The Ui of the command line: a message box becomes an "error" line (UTF-8) of the probe's
// output and is answered OK; nothing else of a window exists here.
class ConsoleUi : public Ui {
public:
    const std::vector<std::string>& Messages() const { return m_messages; }

    int MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    int PopupMenu(const std::vector<MenuItem>&) override { return 0; }
    std::optional<std::string> OpenFileDialog(const FileDialogSpec&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const FileDialogSpec&) override { return {}; }
    std::optional<std::string> PromptString(const std::string&, const std::string&,
                                            const std::string&, std::size_t) override {
        return {};
    }
    void ShowBusy(const std::string&) override {}
    void HideBusy() override {}
    void PlaySound(const std::string&) override {}
    void OpenHelp(const std::string&) override {}
    void ShowAbout() override {}
    LoginChoice LoginDialog(LoginForm&) override { return LoginChoice::Exit; }
    bool NewUserDialog(NewUserForm&) override { return false; }
    bool ChangePasswordDialog(ChangePwdForm&) override { return false; }
    void StartTimer(int, int) override {}
    void KillTimer(int) override {}
    void PostMessage(int, std::int64_t, std::int64_t) override {}
    void MinimizeWindow() override {}
    void RestoreWindow() override {}
    bool IsWindowMinimized() const override { return false; }
    void EndDialog() override {}
    // mms (pictures): no dialog on the command line.
    bool PictureSettingsDialog(PictureSettingsForm&) override { return false; }
    bool EditImageDialog(EditImageForm&) override { return false; }
    // mms (frames and preview): no clipboard, window or media device on the command line.
    std::optional<std::string> ClipboardImage() override { return std::nullopt; }
    void MmsPreviewDialog(const MmsPreviewForm&) override {}
    bool PlayMedia(const std::string&) override { return false; }
    bool MediaPlaying() const override { return false; }
    void CloseMedia() override {}
    void FocusControl(int) override {}
    void ScrollControl(int, int) override {}
    // mms (document): no chooser on the command line; documents are named by option.
    bool SelectFileDialog(SelectFileForm&) override { return false; }
    bool MaterialDialog(MaterialForm&) override { return false; }
    // addressbook: no card editor or report window on the command line.
    bool EditNameCardDialog(NameCardForm&) override { return false; }
    void NumberReportDialog(const NumberReportForm&) override {}
    // shell (system page): settings come by option on the command line.
    bool ProxyDialog(ProxyForm&) override { return false; }
    ForwardChoice ForwardDialog(ForwardForm&) override { return ForwardChoice::Exit; }
    // messaging (send): progress goes to standard error through the send host.
    bool SendProgress(const std::string&, std::size_t, std::size_t) override { return true; }
    // A provider call's wait: no window to keep painting.
    void KeepAlive() override {}

private:
    std::vector<std::string> m_messages;
};

}  // namespace mervane::cli
