/*
 * Parses a mervane-cli command line and runs one command. Global options come first, then a family
 * name, an operation name, and the operation's options and positional words, each checked against
 * the family's tables. A refusal prints one line to standard error and returns the usage status.
 * The password comes from a file or the MERVANE_PASSWORD variable, the command's own check then
 * runs, and the working folders are created before RunCommand starts the command. Invocation
 * stores options and writes escaped "key: value" result lines.
 */
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "cli/command_family.h"
#include "common/files.h"
#include "common/gbk.h"
#include "shell/instance_lock.h"
#include "shell/working_folders.h"

namespace mervane::cli {

namespace {

// A usage error: one line on standard error, nothing on standard output, status 2.
int Usage(std::ostream& err, const std::string& reason) {
    err << "mervane-cli: " << reason << "\n";
    return kExitUsage;
}

// "a, b or c".
std::string Alternatives(const std::vector<std::string>& names, const char* last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Before the last name the separator is the given word with spaces around it, before any
        // other a comma. So {"a","b","c"} with "or" gives "a, b or c", one name gives just that
        // name, and none gives an empty text.
        if (i > 0) text += i + 1 == names.size() ? std::string(" ") + last + " " : ", ";
        text += names[i];
    }
    return text;
}

// With a family, only that family's commands are listed and the global usage line is left out;
// without one, every family follows the usage line.
void PrintHelp(std::ostream& out, const CommandFamily* only) {
    if (!only) {
        out << "usage: mervane-cli [--home DIR] [--user NAME [--password-file F]] FAMILY COMMAND "
               "[options]\n";
    }
    for (const CommandFamily& family : Families()) {
        if (only && &family != only) continue;
        out << family.name << ": " << family.summary << "\n";
        for (const CommandSpec& command : family.commands)
            out << "  " << family.name << " " << command.name << (command.usage.empty() ? "" : " ")
                << command.usage << "\n";
    }
}

const CommandFamily* FamilyNamed(std::string_view name) {
    for (const CommandFamily& family : Families())
        if (family.name == name) return &family;
    return nullptr;
}

}  // namespace

namespace {

bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The sequence length is read from the lead byte's top bits: for example 0xE4 (1110 0100)
        // starts three bytes. Any other lead byte fails, as does a sequence cut off by the end of
        // the text.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > bytes.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A text file as the core holds texts: GBK with CR LF line breaks.
std::string TextOfFile(std::string bytes) {
    // A UTF-8 byte order mark is removed first, so it is not converted along with the text.
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    // Bytes that are not valid UTF-8 are taken to be GBK already and kept as they are.
    const std::string text = IsUtf8(bytes) ? gbk::FromUtf8(bytes) : bytes;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a bare LF gains a CR before it, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& file) {
    std::optional<std::string> bytes = files::ReadFile(std::filesystem::path(file));
    if (!bytes) return std::nullopt;
    return TextOfFile(std::move(*bytes));
}

std::optional<std::string> ReadFirstLine(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    // A trailing CR is dropped, so a file saved with CR LF still gives the bare line. An empty
    // file gives an empty string, not nullopt.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool Invocation::Has(std::string_view option) const { return m_options.count(option) != 0; }

std::string Invocation::Value(std::string_view option, std::string fallback) const {
    auto it = m_options.find(option);
    // A repeated option gives its last value, and a flag gives its stored empty value. Only an
    // absent option gives the fallback.
    return it == m_options.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> Invocation::Values(std::string_view option) const {
    auto it = m_options.find(option);
    return it == m_options.end() ? std::vector<std::string>{} : it->second;
}

void Invocation::AddOption(const std::string& option, std::string value) {
    m_options[option].push_back(std::move(value));
}

void Invocation::SetUser(std::optional<std::string> user, std::optional<std::string> password) {
    m_user = std::move(user);
    m_password = std::move(password);
}

// Keeps each result line on one line and its tab-separated fields apart. Backslash is doubled, and
// tab, CR and LF become a backslash plus t, r or n, so the escapes stay unambiguous.
std::string EscapeValue(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void Invocation::Print(std::string_view key, std::string_view value) {
    m_out << key << ": " << EscapeValue(value) << "\n";
}

void Invocation::PrintFields(std::string_view key, const std::vector<std::string>& fields) {
    m_out << key << ": ";
    for (std::size_t i = 0; i < fields.size(); ++i)
        m_out << (i ? "\t" : "") << EscapeValue(fields[i]);
    m_out << "\n";
}

// Errors go to standard output as result lines, not as usage errors, and give the refused status.
int Invocation::Error(std::string_view utf8Text) {
    Print("error", utf8Text);
    return kExitRefused;
}

void Invocation::Message(std::string_view utf8Text) { Print("message", utf8Text); }

// A question cannot be answered on the command line, so it is printed and the command ends with
// the usage status.
int Invocation::Question(std::string_view utf8Text) {
    Print("question", utf8Text);
    return kExitUsage;
}

void Invocation::Progress(std::size_t done, std::size_t total) {
    // Progress goes to standard error, so standard output holds only result lines.
    m_err << "progress: " << done << "/" << total << "\n";
}

int RunCommandLine(const std::vector<std::string>& args, const std::filesystem::path& defaultHome,
                   std::ostream& out, std::ostream& err) {
    // Global options stand before the family.
    std::optional<std::string> home, user, passwordFile;
    std::size_t at = 0;
    // Each global option consumes its name and the next argument. The loop stops at the first
    // argument not starting with "--", which must then be the family.
    for (; at < args.size() && args[at].rfind("--", 0) == 0; at += 2) {
        const std::string& option = args[at];
        if (option == "--help") {
            PrintHelp(out, nullptr);
            return kExitDone;
        }
        std::optional<std::string>* target = option == "--home"            ? &home
                                             : option == "--user"          ? &user
                                             : option == "--password-file" ? &passwordFile
                                                                           : nullptr;
        if (!target) return Usage(err, "unknown option " + option);
        if (at + 1 >= args.size()) return Usage(err, "missing value for " + option);
        // Each global option may be given only once.
        if (*target) return Usage(err, option + " given twice");
        *target = args[at + 1];
    }
    if (home && home->empty()) return Usage(err, "--home must name a folder");

    std::vector<std::string> familyNames;
    for (const CommandFamily& family : Families()) familyNames.push_back(family.name);
    if (at >= args.size())
        return Usage(err, "missing command (expected: " + Alternatives(familyNames, "or") + ")");
    const CommandFamily* family = FamilyNamed(args[at]);
    if (!family) return Usage(err, "unknown command " + args[at]);
    ++at;

    std::vector<std::string> commandNames;
    for (const CommandSpec& command : family->commands) commandNames.push_back(command.name);
    // --help is recognised here only directly after the family name.
    if (at < args.size() && args[at] == "--help") {
        PrintHelp(out, family);
        return kExitDone;
    }
    // An option standing where the operation belongs counts as a missing operation.
    if (at >= args.size() || args[at].rfind("--", 0) == 0)
        return Usage(err, "missing operation (" + Alternatives(commandNames, "or") + ")");
    const CommandSpec* command = nullptr;
    for (const CommandSpec& c : family->commands)
        if (c.name == args[at]) command = &c;
    if (!command) return Usage(err, "unknown operation " + args[at]);
    ++at;

    Invocation invocation(home ? std::filesystem::path(*home) : defaultHome, out, err);
    // Words without "--" are positional. --yes is accepted for every command without being in its
    // table.
    for (; at < args.size(); ++at) {
        const std::string& arg = args[at];
        if (arg.rfind("--", 0) != 0) {
            invocation.AddPositional(arg);
            continue;
        }
        if (arg == "--yes") {
            invocation.SetYes(true);
            continue;
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& o : command->options)
            if (o.name == arg) spec = &o;
        if (!spec) return Usage(err, "unknown option " + arg);
        // A flag takes no value and may appear once. A valued option may repeat only when its spec
        // is repeatable, and all its values are kept in order.
        if (!spec->takesValue) {
            if (invocation.Has(arg)) return Usage(err, arg + " given twice");
            invocation.AddOption(arg, "");
            continue;
        }
        if (at + 1 >= args.size()) return Usage(err, "missing value for " + arg);
        if (invocation.Has(arg) && !spec->repeatable) return Usage(err, arg + " given twice");
        invocation.AddOption(arg, args[++at]);
    }
    const auto& words = invocation.Positional();
    // A negative maxPositional means no limit. Otherwise the first surplus word is named: with
    // maxPositional 1 and words {a, b}, the message names b.
    if (command->maxPositional >= 0 && words.size() > std::size_t(command->maxPositional))
        return Usage(err, "unexpected argument " + words[command->maxPositional]);
    if (words.size() < std::size_t(command->minPositional))
        return Usage(err, "missing argument (" + command->usage + ")");
    for (const OptionSpec& o : command->options)
        if (o.required && !invocation.Has(o.name)) return Usage(err, "missing " + o.name);

    std::optional<std::string> password;
    // A password file takes precedence over the environment variable. With neither, the user is
    // passed without a password.
    if (passwordFile) {
        password = ReadFirstLine(*passwordFile);
        if (!password) return Usage(err, "cannot read --password-file " + *passwordFile);
    } else if (const char* fromEnv = std::getenv("MERVANE_PASSWORD")) {
        password = fromEnv;
    }
    invocation.SetUser(user, password);
    // The command's own check runs only after every option is parsed and the password is known; a
    // non-empty reason is a usage error.
    if (command->check) {
        if (std::string reason = command->check(invocation); !reason.empty())
            return Usage(err, reason);
    }

    // Reached only after every usage check has passed.
    if (!CreateWorkingFolders(invocation.Home())) {
        err << "mervane-cli: cannot create the working folders under " << invocation.Home().string()
            << "\n";
        return kExitRefused;
    }
    return RunCommand(*command, invocation);
}

int RunCommand(const CommandSpec& command, Invocation& invocation) {
    // Held until the command has ended, so the desktop client cannot start half-way through.
    InstanceLock lock;
    // The lock is taken only for commands that change files, and such a command is refused if the
    // shared lock cannot be acquired.
    if (command.changesFiles && !lock.AcquireShared(kInstanceMutexName))
        return invocation.Error("the desktop client is running; close it first");
    return command.run(invocation);
}

}  // namespace mervane::cli
