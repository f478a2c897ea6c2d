// Registers one user with an SMS account in a program folder, as the login window's new-user
// dialog and the account page would, for scripts that drive mervane-cli (the command line has
// no command that creates users).
//   send_crash_user HOME NAME PASSWORD SMS_ACCOUNT SMS_PASSWORD
#include <iostream>

#include "shell/user_store.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::cerr << "usage: send_crash_user HOME NAME PASSWORD SMS_ACCOUNT SMS_PASSWORD\n";
        return 2;
    }
    const std::filesystem::path parameter = std::filesystem::path(argv[1]) / "Parameter";
    const auto key = mervane::LoadOrCreateUserKey(parameter / "User.key");
    mervane::CurrentUser user;
    user.record.name = argv[2];
    user.record.password = argv[3];
    user.record.smsAccount = argv[4];
    user.record.smsPassword = argv[5];
    if (!key || !mervane::UserStore(parameter / "User.bin", *key).WriteUser(user, -1)) {
        std::cerr << "send_crash_user: cannot write the user into " << parameter << "\n";
        return 1;
    }
    return 0;
}
