/*
 * Implements the settings commands that change the proxy and the forwarding of SMS replies through
 * the user's account settings. Each command's check function validates the options before its run
 * function opens the account context and calls AccountSettings. Report then turns that call's
 * outcome into a message or an error. The forwarding command carries its action as its single
 * positional word, and both its check and its run branch on that word.
 */
#include "cli/settings_commands.h"

#include <fstream>

#include "cli/account_context.h"
#include "common/gbk.h"

namespace mervane::cli {

namespace {

// The outcome of a dialog's action: its message, and exit 1 when it was not done.
int Report(Invocation& invocation, const AccountSettings::Outcome& outcome) {
    if (!outcome.done) return invocation.Error(gbk::ToUtf8(outcome.message));
    invocation.Message(gbk::ToUtf8(outcome.message));
    return kExitDone;
}

std::string CheckProxy(const Invocation& invocation) {
    const std::string port = invocation.Value("--port");
    // The dialog's port edit: digits only, at most five.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return "--port takes a number of at most five digits";
    // A password without a user is refused, while a user without a password file is accepted.
    if (invocation.Has("--proxy-password-file") && !invocation.Has("--proxy-user"))
        return "--proxy-password-file needs --proxy-user";
    return {};
}

int RunProxy(Invocation& invocation) {
    ProxySettings proxy;
    proxy.address = gbk::FromUtf8(invocation.Value("--address"));
    proxy.port = invocation.Value("--port");
    proxy.user = gbk::FromUtf8(invocation.Value("--proxy-user"));
    if (invocation.Has("--proxy-password-file")) {
        // The file is read before the account is opened, so an unreadable file refuses before any
        // account work.
        std::ifstream in(invocation.Value("--proxy-password-file"), std::ios::binary);
        if (!in)
            return invocation.Error("cannot read --proxy-password-file " +
                                    invocation.Value("--proxy-password-file"));
        // Only the first line is the password. Opening in binary keeps a CRLF file's \r, which is
        // stripped here before the UTF-8 to GBK conversion.
        std::getline(in, proxy.password);
        if (!proxy.password.empty() && proxy.password.back() == '\r') proxy.password.pop_back();
        proxy.password = gbk::FromUtf8(proxy.password);
    }
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    return Report(invocation, context->Accounts().ApplyProxy(proxy));
}

std::vector<std::string> SplitNumbers(const std::string& list) {
    std::vector<std::string> numbers;
    std::size_t start = 0;
    // Splits on every comma and keeps empty pieces: "1,,2" gives "1", "" and "2". A trailing comma
    // adds an empty last piece, and an empty list gives one empty piece, so CheckRegister refuses
    // all three.
    while (start <= list.size()) {
        // find returns npos after the last comma; clamping it to size makes the last piece run to
        // the end of the string.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        numbers.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return numbers;
}

std::string CheckRegister(const Invocation& invocation) {
    const std::vector<std::string> numbers = SplitNumbers(invocation.Value("--numbers"));
    if (numbers.size() > kForwardNumbers) return "--numbers takes at most 10 numbers";
    for (const std::string& number : numbers) {
        // The dialog's edits take digits only.
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            return "--numbers takes mobile numbers of digits, separated by commas";
        if (number.size() > AccountSettings::kProxyValueBytes)
            return "--numbers: a number of at most 31 digits";
    }
    return {};
}

int RunRegister(Invocation& invocation) {
    // Slots past the given numbers stay empty strings. std::copy needs given to hold at most
    // kForwardNumbers numbers, the limit CheckRegister enforces.
    std::array<std::string, kForwardNumbers> numbers;
    const std::vector<std::string> given = SplitNumbers(invocation.Value("--numbers"));
    std::copy(given.begin(), given.end(), numbers.begin());
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    return Report(invocation, context->Accounts().RegisterForwarding(numbers));
}

int RunCancel(Invocation& invocation) {
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    return Report(invocation, context->Accounts().CancelForwarding());
}

}  // namespace

CommandFamily SettingsFamily() {
    CommandSpec proxy;
    proxy.name = "proxy";
    proxy.usage = "--address A --port P [--proxy-user U --proxy-password-file F]";
    proxy.options = {{"--address", true, true},
                     {"--port", true, true},
                     {"--proxy-user"},
                     {"--proxy-password-file"}};
    proxy.changesFiles = true;
    proxy.check = CheckProxy;
    proxy.run = RunProxy;

    CommandSpec forwarding;
    forwarding.name = "forwarding";
    forwarding.usage = "register --numbers N1,N2,... | cancel";
    forwarding.options = {{"--numbers"}};
    // The check and run below read Positional().front(), which these bounds require to exist.
    forwarding.minPositional = 1;
    forwarding.maxPositional = 1;
    forwarding.changesFiles = true;
    forwarding.check = [](const Invocation& invocation) -> std::string {
        const std::string& what = invocation.Positional().front();
        if (what == "cancel") {
            // cancel with --numbers is refused rather than ignored.
            return invocation.Has("--numbers") ? "cancel takes no --numbers" : "";
        }
        if (what != "register") return "forwarding takes register or cancel";
        if (!invocation.Has("--numbers")) return "missing --numbers";
        return CheckRegister(invocation);
    };
    forwarding.run = [](Invocation& invocation) {
        // Any word but cancel runs register, because the check has already refused every other
        // word.
        return invocation.Positional().front() == "cancel" ? RunCancel(invocation)
                                                           : RunRegister(invocation);
    };
    return {"settings", "the proxy and the forwarding of SMS replies", {proxy, forwarding}};
}

}  // namespace mervane::cli
