/*
 * Runs the login and registration dialogs in a loop against the user file, then stores the recent
 * names and reads the extension channel once a user is in. Names are cut to 31 bytes and passwords
 * to 15, the same limits the record layout in UserStore writes, so what is looked up and compared
 * matches what was stored.
 */
#include "shell/user_session.h"

#include "common/gbk.h"

namespace mervane {

namespace {
constexpr std::size_t kNameBytes = 31;
constexpr std::size_t kPasswordBytes = 15;
}  // namespace

UserSession::UserSession(Ui& ui, ConfigStore& config, const UserStore& store)
    : m_ui(ui), m_config(config), m_store(store) {}

int UserSession::Message(const char* text) {
    return m_ui.MessageBox(text, MsgButtons::Ok, MsgIcon::None);
}

bool UserSession::Login() {
    RecentUsers slots = m_config.ReadRecentUsers();
    LoginForm form;
    for (const std::string& name : slots)
        if (!name.empty()) form.names.push_back(name);
    if (!form.names.empty()) form.name = form.names.front();

    for (;;) {
        // Cleared on every round, so fields left by a failed try or a cancelled registration do
        // not carry over.
        m_user = CurrentUser{};
        const LoginChoice choice = m_ui.LoginDialog(form);
        if (choice == LoginChoice::Exit) return false;
        // The combo's first ten items go back into the slots.
        slots = {};
        for (std::size_t i = 0; i < form.names.size() && i < slots.size(); ++i)
            slots[i] = gbk::Cut(form.names[i], kNameBytes);

        if (choice == LoginChoice::Register) {
            if (Register(form) == Outcome::LoggedIn) {
                FinishLogin(slots);
                return true;
            }
            continue;
        }
        m_user.record.name = gbk::Cut(form.name, kNameBytes);
        const std::string password = gbk::Cut(form.password, kPasswordBytes);
        // Looked up by the cut name; FindUser gives the first matching record, or -1 when the file
        // is missing or has no such name.
        const int index = m_store.FindUser(m_user.record.name);
        if (index < 0) {
            Message("该用户不存在！");
            continue;
        }
        if (!m_store.CheckPassword(index, password, m_user)) {
            Message("密码不正确！");
            // The name stays filled in for the next try; only the password is cleared.
            form.password.clear();
            continue;
        }
        // CheckPassword fills in only the account fields, so the password and index are set here.
        m_user.record.password = password;
        m_user.index = index;
        FinishLogin(slots);
        return true;
    }
}

UserSession::Outcome UserSession::Register(LoginForm& login) {
    NewUserForm form;
    // Ends on cancel or on an empty name, and both lead back to the login dialog.
    while (m_ui.NewUserDialog(form) && !form.name.empty()) {
        m_user = CurrentUser{};
        m_user.record.name = gbk::Cut(form.name, kNameBytes);
        if (m_store.FindUser(m_user.record.name) >= 0) {
            Message("该用户已存在！");
        } else if (form.password == form.confirm) {
            m_user.record.password = gbk::Cut(form.password, kPasswordBytes);
            // A user who cannot be written could never log in again: say so instead of
            // letting the session run on an account that does not exist.
            if (!m_store.WriteUser(m_user, -1)) {
                Message("创建系统文件失败，请用管理员权限运行该程序！");
                return Outcome::BackToLogin;
            }
            // Leaves the new credentials in the login form.
            login.name = m_user.record.name;
            login.password = m_user.record.password;
            return Outcome::LoggedIn;
        } else {
            Message("两次密码输入不一致！");
            form.password.clear();
            form.confirm.clear();
        }
    }
    return Outcome::BackToLogin;
}

void UserSession::FinishLogin(const RecentUsers& slots) {
    m_extension = m_config.ReadExtensionChannel();
    // Writes the recent-names list with the logged-in name.
    m_config.WriteRecentUsers(m_user.record.name, slots);
}

void UserSession::ChangePassword() {
    ChangePwdForm form;
    if (!m_ui.ChangePasswordDialog(form)) return;
    if (form.oldPassword != m_user.record.password) {
        Message("原密码输入错误！");
    } else if (form.newPassword != form.confirm) {
        Message("新密码输入不一致！");
    } else {
        const std::string previous = m_user.record.password;
        // Cut to the 15 bytes the record can hold, so a longer new password is stored in its
        // shortened form.
        m_user.record.password = gbk::Cut(form.newPassword, kPasswordBytes);
        if (Save()) {
            Message("密码修改成功！");
        } else {
            // Not stored: the old password stays the one that opens the next start.
            m_user.record.password = previous;
            Message("密码修改失败！");
        }
    }
}

}  // namespace mervane
