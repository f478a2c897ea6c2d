#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/ui.h"

namespace mervane::test {

// A Ui that answers from queues and records what the user would have seen. An empty queue gives
// the harmless answer: OK for message boxes, nothing chosen in menus, cancel for dialogs.
class ScriptedUi : public Ui {
public:
    struct Posted {
        int message;
        std::int64_t wParam, lParam;
    };

    // Answers.
    std::deque<int> messageAnswers;
    std::deque<int> menuAnswers;
    std::deque<std::function<LoginChoice(LoginForm&)>> loginScript;
    std::deque<std::function<bool(NewUserForm&)>> newUserScript;
    std::deque<std::function<bool(ChangePwdForm&)>> changePwdScript;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> promptAnswers;

    // What was shown.
    std::vector<std::string> messages;               // message box texts, in order
    std::vector<std::vector<MenuItem>> menus;        // pop-up menus shown
    std::vector<LoginForm> loginShown;               // the login dialog as it opened
    std::vector<NewUserForm> newUserShown;
    std::vector<std::string> busyTexts;
    std::vector<std::string> helpOpened;
    std::vector<std::string> soundsPlayed;
    int aboutShown = 0;

    // The window.
    std::map<int, int> timers;
    std::vector<Posted> posted;
    bool minimized = false;
    bool ended = false;

    int MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) override;
    int PopupMenu(const std::vector<MenuItem>& items) override;
    std::optional<std::string> OpenFileDialog(const FileDialogSpec& spec) override;
    std::optional<std::string> SaveFileDialog(const FileDialogSpec& spec) override;
    std::optional<std::string> PromptString(const std::string& title, const std::string& label,
                                            const std::string& initial,
                                            std::size_t maxBytes) override;
    void ShowBusy(const std::string& text) override {
        busyTexts.push_back(text);
        stopPressed = false;
    }
    void HideBusy() override { stopPressed = false; }
    void PlaySound(const std::string& path) override { soundsPlayed.push_back(path); }
    void OpenHelp(const std::string& path) override { helpOpened.push_back(path); }
    void ShowAbout() override { ++aboutShown; }
    LoginChoice LoginDialog(LoginForm& form) override;
    bool NewUserDialog(NewUserForm& form) override;
    bool ChangePasswordDialog(ChangePwdForm& form) override;
    void StartTimer(int id, int milliseconds) override { timers[id] = milliseconds; }
    void KillTimer(int id) override { timers.erase(id); }
    void PostMessage(int message, std::int64_t wParam, std::int64_t lParam) override {
        posted.push_back({message, wParam, lParam});
    }
    void MinimizeWindow() override { minimized = true; }
    void RestoreWindow() override { minimized = false; }
    bool IsWindowMinimized() const override { return minimized; }
    void EndDialog() override { ended = true; }

    // Hands the posted messages to a handler, as the message loop would, until none is left.
    void RunPosted(const std::function<void(const Posted&)>& handler);

    // mms (pictures): answers and the forms as the dialogs opened.
    std::deque<std::function<bool(PictureSettingsForm&)>> pictureSettingsScript;
    std::vector<PictureSettingsForm> pictureSettingsShown;
    std::deque<std::function<bool(EditImageForm&)>> editImageScript;
    std::vector<EditImageForm> editImageShown;
    bool PictureSettingsDialog(PictureSettingsForm& form) override;
    bool EditImageDialog(EditImageForm& form) override;

    // mms (frames and preview): the clipboard's content, the media device, what was shown.
    std::optional<std::string> clipboardImage;
    std::vector<MmsPreviewForm> previewsShown;
    bool mediaPlayable = true;   // PlayMedia's answer
    bool mediaPlaying = false;   // set by PlayMedia, cleared by CloseMedia
    std::vector<std::string> mediaPlayed;
    int mediaClosed = 0;
    std::vector<int> focused;
    std::vector<std::pair<int, int>> scrolled;  // control, lines
    std::optional<std::string> ClipboardImage() override { return clipboardImage; }
    void MmsPreviewDialog(const MmsPreviewForm& form) override { previewsShown.push_back(form); }
    bool PlayMedia(const std::string& path) override {
        mediaPlayed.push_back(path);
        mediaPlaying = mediaPlayable;
        return mediaPlayable;
    }
    bool MediaPlaying() const override { return mediaPlaying; }
    void CloseMedia() override {
        mediaPlaying = false;
        ++mediaClosed;
    }
    void FocusControl(int id) override { focused.push_back(id); }
    void ScrollControl(int id, int lines) override { scrolled.emplace_back(id, lines); }

    // mms (document): the chooser's steps (each may press the form's buttons) and the forms
    // as the chooser opened.
    std::deque<std::function<bool(SelectFileForm&)>> selectFileScript;
    std::vector<SelectFileForm> selectFileShown;
    bool SelectFileDialog(SelectFileForm& form) override;
    std::deque<std::function<bool(MaterialForm&)>> materialScript;
    std::vector<MaterialForm> materialShown;
    bool MaterialDialog(MaterialForm& form) override;

    // addressbook: the card editor's steps and the forms as it opened; the reports shown.
    std::deque<std::function<bool(NameCardForm&)>> nameCardScript;
    std::vector<NameCardForm> nameCardShown;
    std::vector<NumberReportForm> numberReportsShown;
    bool EditNameCardDialog(NameCardForm& form) override;
    void NumberReportDialog(const NumberReportForm& form) override {
        numberReportsShown.push_back(form);
    }

    // shell (system page): the dialogs' steps and the forms as they opened.
    std::deque<std::function<bool(ProxyForm&)>> proxyScript;
    std::vector<ProxyForm> proxyShown;
    std::deque<std::function<ForwardChoice(ForwardForm&)>> forwardScript;
    std::vector<ForwardForm> forwardShown;
    bool ProxyDialog(ProxyForm& form) override;
    ForwardChoice ForwardDialog(ForwardForm& form) override;
    // messaging (send): the progress shown; Stop is pressed once done reaches stopAt (0: never).
    std::vector<std::pair<std::size_t, std::size_t>> sendProgress;
    std::size_t stopAt = 0;
    std::function<void()> duringSend;  // runs at each progress, as the window's events would
    bool SendProgress(const std::string& text, std::size_t done, std::size_t total) override;
    // A provider call's waits: counted; duringCall runs at each, as the window's events would
    // (a test presses something mid-call there). stopPressed is the busy window's Stop pressed
    // meanwhile: SendProgress answers it until the busy window closes or a new one opens.
    int keepAliveCalls = 0;
    std::function<void()> duringCall;
    bool stopPressed = false;
    void KeepAlive() override;

    // Script helpers.
    void Login(const std::string& name, const std::string& password);
    void Register(const std::string& name, const std::string& password,
                  const std::string& confirm);
};

}  // namespace mervane::test
