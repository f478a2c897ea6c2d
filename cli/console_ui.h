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

private:
    std::vector<std::string> m_messages;
};

}  // namespace mervane::cli
