#pragma once

#include "shell/config_store.h"
#include "common/ui.h"
#include "shell/user_store.h"

namespace mervane {

// The login at start-up, the registration of new users and the password change: the dialogs'
// loop, the messages and the recent-names list.
class UserSession {
public:
    UserSession(Ui& ui, ConfigStore& config, const UserStore& store);

    // Shows the login dialog until a user logs in or registers (true) or gives up (false).
    bool Login();
    // "IDF_CHANGELOGINPWD".
    void ChangePassword();

    CurrentUser& User() { return m_user; }
    const CurrentUser& User() const { return m_user; }
    // The extension channel values read at login.
    const ExtensionChannel& Extension() const { return m_extension; }
    // Writes the current user's record back at its index.
    bool Save() { return m_store.WriteUser(m_user, m_user.index); }

private:
    enum class Outcome { LoggedIn, BackToLogin };
    Outcome Register(LoginForm& login);
    void FinishLogin(const RecentUsers& slots);
    int Message(const char* text);

    Ui& m_ui;
    ConfigStore& m_config;
    const UserStore& m_store;
    CurrentUser m_user;
    ExtensionChannel m_extension;
};

}  // namespace mervane
