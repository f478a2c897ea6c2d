#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// mms (pictures): the picture settings dialog CSetPicture; the dialog takes 50 to 400 for
// each side.
struct PictureSettingsForm {
    bool autoCompress = true;
    int width = 176;
    int height = 220;
};

// mms (pictures): the picture editor CEditImage on source, writing output (GBK paths; output
// ends in ".jpg"), placed with its top-left corner at (left, top) on the screen. True when the
// output was written.
struct EditImageForm {
    std::string source;
    std::string output;
    int left = 0;
    int top = 0;
};

// mms (frames and preview): the preview window CBrowseMms. Its body, in order: text runs and
// pictures shown inline (an animated GIF moves).
struct MmsPreviewPiece {
    std::string text;     // GBK, lines end in CR LF
    std::string picture;  // GBK path; a piece is a text or a picture
};
struct MmsPreviewForm {
    std::string background;  // GBK path of the phone picture; a plain window when it does not load
    std::vector<MmsPreviewPiece> pieces;
};

// mms (document): the document chooser CSelectFile (dialog 130): the stored documents, the
// name in the edit (the initial one; on OK the chosen one). The core answers each button: OK
// (true closes the dialog), "删除" (true when the document is gone from the list), "删除所有"
// (true when the list is emptied).
struct SelectFileForm {
    bool saveMode = false;
    std::vector<std::string> names;
    std::string name;
    std::function<bool(const std::string&)> accept;
    std::function<bool(const std::string&)> deleteOne;
    std::function<bool()> deleteAll;
};

// addressbook: the card editor CEditNameCard (dialog 132). The fields as the editor shows them
// (GBK, cut to the editor's limits), the sex choice, the birthday picker and the two
// subscriptions. It opens under row of the list control listId.
struct NameCardForm {
    std::string name, mobile, salutation, company, officeAddress, officePhone, fax, postcode, email;
    int sex = 0;                   // 0 "男", 1 "女", 2 "未知"
    std::string birthday;          // "%Y-%m-%d"; empty: the picker starts at today
    bool birthdayChanged = false;  // the user touched the picker
    bool smsSubscription = true;
    bool mmsSubscription = true;
    int listId = 0;
    int row = -1;
};

// addressbook: the clean-up report of a number list ("号码体检"): summary lines (label, value)
// above a table of the numbers worth a look. Shown until the user closes it.
struct NumberReportForm {
    std::string title;
    std::vector<std::pair<std::string, std::string>> summary;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

// mms (material): the material dialog CEditMMSStorage on a picture (GBK path) with its size,
// its length in KB (rounded) and the material's title and text; on OK the edited title and text
// (GBK, lines ending in CR LF).
struct MaterialForm {
    std::string picture;
    int width = 0;
    int height = 0;
    int kilobytes = 0;
    std::string title;
    std::string text;
};

// shell (system page): the proxy dialog CSetProxy (dialog 150): address, port, user name and
// password (GBK, each at most 31 bytes).
struct ProxyForm {
    std::string address;
    std::string port;
    std::string user;
    std::string password;
};

// shell (system page): the reply-forwarding dialog CSettransfer (dialog 151): ten numbers and
// the button that closed it.
inline constexpr int kForwardNumbers = 10;
struct ForwardForm {
    std::array<std::string, kForwardNumbers> numbers;
};
enum class ForwardChoice { Register, Cancel, Exit };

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

    // mms (pictures): each returns false when the user cancels.
    virtual bool PictureSettingsDialog(PictureSettingsForm& form) = 0;
    virtual bool EditImageDialog(EditImageForm& form) = 0;

    // mms (frames and preview).
    // The clipboard's image as PNG bytes; nullopt when the clipboard holds none.
    virtual std::optional<std::string> ClipboardImage() = 0;
    // The preview window, modal until the user closes it.
    virtual void MmsPreviewDialog(const MmsPreviewForm& form) = 0;
    // A frame's sound (MIDI, MP3, WAV, AMR) on the media device, replacing any sound playing;
    // false when it cannot be played.
    virtual bool PlayMedia(const std::string& path) = 0;
    virtual bool MediaPlaying() const = 0;
    virtual void CloseMedia() = 0;
    // Gives a control the keyboard focus and shows its selection (selStart to selEnd, bytes).
    virtual void FocusControl(int id) = 0;
    // Scrolls a multi-line control by whole lines (negative: up).
    virtual void ScrollControl(int id, int lines) = 0;

    // mms (document): the document chooser; false when cancelled.
    virtual bool SelectFileDialog(SelectFileForm& form) = 0;
    // mms (material): the material dialog; false when cancelled.
    virtual bool MaterialDialog(MaterialForm& form) = 0;

    // addressbook: the card editor, false when cancelled; the number report, modal.
    virtual bool EditNameCardDialog(NameCardForm& form) = 0;
    virtual void NumberReportDialog(const NumberReportForm& form) = 0;

    // shell (system page): the proxy dialog, false when cancelled; the forwarding dialog.
    virtual bool ProxyDialog(ProxyForm& form) = 0;
    virtual ForwardChoice ForwardDialog(ForwardForm& form) = 0;

    // messaging (send): the busy window of a send, with "(done/total)" after the text and a
    // Stop button; the window keeps painting and taking clicks while a send runs. False once
    // the user pressed Stop. HideBusy closes it.
    virtual bool SendProgress(const std::string& text, std::size_t done, std::size_t total) = 0;

    // The window's turn while a provider call waits on the network: it handles the events
    // already pending (painting, the busy window's Stop) and returns at once. The main window's
    // core drops the commands that reach it meanwhile (CTarvexDlg::BusyScope).
    virtual void KeepAlive() = 0;
};

}  // namespace mervane
