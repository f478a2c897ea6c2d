#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// mervane-cli's command families: each family file declares its commands in one table, and the
// single dispatcher (cli/dispatcher.cpp) parses every command line against those tables, so
// options, --help, errors and exit statuses are alike everywhere.
namespace mervane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;  // refused or failed
inline constexpr int kExitUsage = 2;    // bad arguments, or a question that needs --yes

struct OptionSpec {
    std::string name;  // "--group"
    bool takesValue = true;
    bool required = false;
    bool repeatable = false;  // "--frame" may stand several times
};

// One command as its family runs it: the checked command line and the output streams.
// Option values and positional words are UTF-8, as typed.
class Invocation {
public:
    Invocation(std::filesystem::path home, std::ostream& out, std::ostream& err)
        : m_home(std::move(home)), m_out(out), m_err(err) {}

    const std::filesystem::path& Home() const { return m_home; }
    // --user, and the password of --password-file or MERVANE_PASSWORD (UTF-8).
    const std::optional<std::string>& User() const { return m_user; }
    const std::optional<std::string>& Password() const { return m_password; }
    bool Yes() const { return m_yes; }

    bool Has(std::string_view option) const;
    // The option's (last) value, or fallback when it was not given.
    std::string Value(std::string_view option, std::string fallback = {}) const;
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> Values(std::string_view option) const;
    const std::vector<std::string>& Positional() const { return m_positional; }

    // "key: value" (UTF-8); backslash, TAB, CR and LF inside the value are escaped.
    void Print(std::string_view key, std::string_view value);
    // "key: f1<TAB>f2…", each field escaped.
    void PrintFields(std::string_view key, const std::vector<std::string>& fields);
    // "error: TEXT"; returns kExitRefused.
    int Error(std::string_view utf8Text);
    // "message: TEXT", the program's own words that a message box would show.
    void Message(std::string_view utf8Text);
    // "question: TEXT"; returns kExitUsage (nothing may change without --yes).
    int Question(std::string_view utf8Text);
    // "progress: DONE/TOTAL" on standard error.
    void Progress(std::size_t done, std::size_t total);

    std::ostream& Out() { return m_out; }
    std::ostream& Err() { return m_err; }

    // Filled by the dispatcher (and by tests that call a command's parts directly).
    void AddOption(const std::string& option, std::string value);
    void AddPositional(std::string word) { m_positional.push_back(std::move(word)); }
    void SetUser(std::optional<std::string> user, std::optional<std::string> password);
    void SetYes(bool yes) { m_yes = yes; }

private:
    std::filesystem::path m_home;
    std::ostream& m_out;
    std::ostream& m_err;
    std::optional<std::string> m_user;
    std::optional<std::string> m_password;
    bool m_yes = false;
    std::map<std::string, std::vector<std::string>, std::less<>> m_options;
    std::vector<std::string> m_positional;
};

struct CommandSpec {
    std::string name;   // "add-group"
    std::string usage;  // the options after the command: "--group G"
    std::vector<OptionSpec> options;
    int minPositional = 0;
    int maxPositional = 0;  // -1: any number
    // Refused with "error:" while the desktop client holds its instance lock.
    bool changesFiles = false;
    // Optional: checks the values of the options before anything is touched; a non-empty
    // reason is a usage error (exit 2).
    std::function<std::string(const Invocation&)> check;
    std::function<int(Invocation&)> run;
};

// One row of a family's table.
inline CommandSpec MakeCommand(std::string name, std::string usage, std::vector<OptionSpec> options,
                               bool changesFiles, std::function<int(Invocation&)> run) {
    CommandSpec command;
    command.name = std::move(name);
    command.usage = std::move(usage);
    command.options = std::move(options);
    command.changesFiles = changesFiles;
    command.run = std::move(run);
    return command;
}

struct CommandFamily {
    std::string name;     // "book"
    std::string summary;  // one line for --help
    std::vector<CommandSpec> commands;
};

// The families this build knows, in the order --help lists them (cli/families.cpp).
const std::vector<CommandFamily>& Families();

// The whole program: global options, family, command, its options; runs the command with the
// program folder (--home, else defaultHome) and returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, const std::filesystem::path& defaultHome,
                   std::ostream& out, std::ostream& err);

// Runs a checked command: one that changes files only while the desktop client is not running
// (its instance lock is held for the command's length).
int RunCommand(const CommandSpec& command, Invocation& invocation);

// The first line of a file without its line break (a password file); nullopt when it cannot
// be read.
std::optional<std::string> ReadFirstLine(const std::string& file);
// A text file handed to the command line, as the core holds texts: UTF-8 (a BOM dropped) or
// else GBK, into GBK with CR LF line breaks; nullopt when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& file);

// Escapes backslash, TAB, CR and LF of a UTF-8 value as \\ \t \r \n.
std::string EscapeValue(std::string_view utf8);

}  // namespace mervane::cli
