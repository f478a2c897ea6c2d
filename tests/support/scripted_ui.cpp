/*
 * Implements the scripted user interface used by the tests: each call records what the window
 * showed, then answers from a queue the test filled beforehand. Message boxes, menus, file dialogs
 * and prompts take their answers with Take, and an empty queue gives OK, 0 or no value. The form
 * dialogs run the next scripted step, which may edit the form in place and returns the choice;
 * with no step left they return false, or Exit for the login and forward dialogs. Login and
 * Register queue the login steps tests use, and RunPosted hands posted window messages to the
 * test's handler.
 */
#include "tests/support/scripted_ui.h"

namespace mervane::test {

namespace {
template <typename T>
T Take(std::deque<T>& queue, T fallback) {
    if (queue.empty()) return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

int ScriptedUi::MessageBox(const std::string& text, MsgButtons, MsgIcon) {
    messages.push_back(text);
    return Take(messageAnswers, static_cast<int>(kIdOk));
}

int ScriptedUi::PopupMenu(const std::vector<MenuItem>& items) {
    menus.push_back(items);
    return Take(menuAnswers, 0);
}

std::optional<std::string> ScriptedUi::OpenFileDialog(const FileDialogSpec&) {
    return Take(fileAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedUi::SaveFileDialog(const FileDialogSpec&) {
    return Take(fileAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedUi::PromptString(const std::string&, const std::string&,
                                                    const std::string&, std::size_t) {
    return Take(promptAnswers, std::optional<std::string>());
}

LoginChoice ScriptedUi::LoginDialog(LoginForm& form) {
    // The form is recorded before the step changes it, so tests see what the dialog opened with.
    loginShown.push_back(form);
    if (loginScript.empty()) return LoginChoice::Exit;
    auto step = std::move(loginScript.front());
    loginScript.pop_front();
    return step(form);
}

bool ScriptedUi::NewUserDialog(NewUserForm& form) {
    newUserShown.push_back(form);
    if (newUserScript.empty()) return false;
    auto step = std::move(newUserScript.front());
    newUserScript.pop_front();
    return step(form);
}

// Unlike the other dialogs, the form is not recorded here.
bool ScriptedUi::ChangePasswordDialog(ChangePwdForm& form) {
    if (changePwdScript.empty()) return false;
    auto step = std::move(changePwdScript.front());
    changePwdScript.pop_front();
    return step(form);
}

bool ScriptedUi::PictureSettingsDialog(PictureSettingsForm& form) {
    pictureSettingsShown.push_back(form);
    if (pictureSettingsScript.empty()) return false;
    auto step = std::move(pictureSettingsScript.front());
    pictureSettingsScript.pop_front();
    return step(form);
}

bool ScriptedUi::EditImageDialog(EditImageForm& form) {
    editImageShown.push_back(form);
    if (editImageScript.empty()) return false;
    auto step = std::move(editImageScript.front());
    editImageScript.pop_front();
    return step(form);
}

void ScriptedUi::RunPosted(const std::function<void(const Posted&)>& handler) {
    while (!posted.empty()) {
        // The message is copied and removed before the handler runs, so messages the handler posts
        // are picked up by the same loop.
        const Posted p = posted.front();
        posted.erase(posted.begin());
        handler(p);
    }
}

void ScriptedUi::Login(const std::string& name, const std::string& password) {
    loginScript.push_back([name, password](LoginForm& f) {
        f.name = name;
        f.password = password;
        return LoginChoice::Login;
    });
}

void ScriptedUi::Register(const std::string& name, const std::string& password,
                          const std::string& confirm) {
    // Registering takes two steps: the login dialog answers Register, then the new-user form is
    // filled with the given values.
    loginScript.push_back([](LoginForm&) { return LoginChoice::Register; });
    newUserScript.push_back([name, password, confirm](NewUserForm& f) {
        f.name = name;
        f.password = password;
        f.confirm = confirm;
        return true;
    });
}

// mms (document)
bool ScriptedUi::SelectFileDialog(SelectFileForm& form) {
    selectFileShown.push_back(form);
    if (selectFileScript.empty()) return false;
    auto step = std::move(selectFileScript.front());
    selectFileScript.pop_front();
    return step(form);
}

// addressbook
bool ScriptedUi::EditNameCardDialog(NameCardForm& form) {
    nameCardShown.push_back(form);
    if (nameCardScript.empty()) return false;
    auto step = std::move(nameCardScript.front());
    nameCardScript.pop_front();
    return step(form);
}

bool ScriptedUi::MaterialDialog(MaterialForm& form) {
    materialShown.push_back(form);
    if (materialScript.empty()) return false;
    auto step = std::move(materialScript.front());
    materialScript.pop_front();
    return step(form);
}

// shell (system page)
bool ScriptedUi::ProxyDialog(ProxyForm& form) {
    proxyShown.push_back(form);
    if (proxyScript.empty()) return false;
    auto step = std::move(proxyScript.front());
    proxyScript.pop_front();
    return step(form);
}

bool ScriptedUi::SendProgress(const std::string& text, std::size_t done, std::size_t total) {
    busyTexts.push_back(text);
    sendProgress.emplace_back(done, total);
    if (duringSend) duringSend();
    // Sending stops when stop was pressed or once done reaches stopAt; a stopAt of 0 never stops
    // it.
    return !stopPressed && (stopAt == 0 || done < stopAt);
}

void ScriptedUi::KeepAlive() {
    ++keepAliveCalls;
    if (duringCall) duringCall();
}

ForwardChoice ScriptedUi::ForwardDialog(ForwardForm& form) {
    forwardShown.push_back(form);
    // With nothing scripted, the forward dialog answers Exit.
    if (forwardScript.empty()) return ForwardChoice::Exit;
    auto step = std::move(forwardScript.front());
    forwardScript.pop_front();
    return step(form);
}

}  // namespace mervane::test
