#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mervane {

// Message box answers, as the dialog commands number them.
enum MsgResult : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };

// One item of a pop-up menu; a separator has id 0 and no text.
struct MenuItem {
    int id = 0;
    std::string text;  // GBK; '&' marks the mnemonic
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> submenu;
};

struct FileDialogSpec {
    std::string title;        // GBK
    std::string filter;       // GBK, "Name (*.a *.b)|*.a;*.b|..." pairs
    std::string initialPath;  // GBK
};

// The login dialog CLogin: the recent names of the combo box, the name shown or typed and the
// password. The dialog hands back the combo's items too (the caller keeps the first ten).
struct LoginForm {
    std::vector<std::string> names;
    std::string name;
    std::string password;
};
enum class LoginChoice { Login, Register, Exit };

// The registration dialog CNewUser.
struct NewUserForm {
    std::string name;
    std::string password;
    std::string confirm;
};

// The password dialog CChangePwd.
struct ChangePwdForm {
    std::string oldPassword;
    std::string newPassword;
    std::string confirm;
};

// Everything the core asks of the toolkit: modal talk with the user and the few services of the
// window itself. The Qt window implements it; tests use a scripted implementation that answers
// from a queue and records every text shown. All texts are GBK.
class Ui {
public:
    virtual ~Ui() = default;

    // Message box titled "Zorvant-Mervane"; returns kIdOk, kIdCancel, kIdYes or kIdNo.
    virtual int MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) = 0;
    // Pop-up menu at the cursor; the chosen command id, or 0 when dismissed.
    virtual int PopupMenu(const std::vector<MenuItem>& items) = 0;
    virtual std::optional<std::string> OpenFileDialog(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogSpec& spec) = 0;
    // A one-line text prompt; nullopt when cancelled.
    virtual std::optional<std::string> PromptString(const std::string& title,
                                                    const std::string& label,
                                                    const std::string& initial,
                                                    std::size_t maxBytes) = 0;

    // The busy window CInitDevice: shown by long operations, closed by them.
    virtual void ShowBusy(const std::string& text) = 0;
    virtual void HideBusy() = 0;

    virtual void PlaySound(const std::string& path) = 0;
    // Opens the user manual with the desktop's viewer; nothing happens when it is missing.
    virtual void OpenHelp(const std::string& path) = 0;
    virtual void ShowAbout() = 0;

    // Feature dialogs; each returns false (or Exit) when the user cancels.
    virtual LoginChoice LoginDialog(LoginForm& form) = 0;
    virtual bool NewUserDialog(NewUserForm& form) = 0;
    virtual bool ChangePasswordDialog(ChangePwdForm& form) = 0;

    // The window's own services.
    virtual void StartTimer(int id, int milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // Queues a private message; it comes back through CTarvexDlg::OnMessage once the current
    // handler has returned.
    virtual void PostMessage(int message, std::int64_t wParam, std::int64_t lParam) = 0;
    virtual void MinimizeWindow() = 0;
    // Restores a minimised window to 800 x 600, centred.
    virtual void RestoreWindow() = 0;
    virtual bool IsWindowMinimized() const = 0;
    // Ends the main window's modal run; the process then ends.
    virtual void EndDialog() = 0;
};

}  // namespace mervane
