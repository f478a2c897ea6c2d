/*
 * Runs /usr/bin/python3 with the script as a -c argument, each piece single-quoted for the shell,
 * and reads all of its standard output through popen; HasModule is just Run of an import line.
 */
#include "python_peer.h"

#include <sys/wait.h>

#include <cstdio>

namespace mervane::test {

namespace {

// Every ' becomes '\'' (close, escaped quote, reopen), so O'Brien turns into 'O'\''Brien', one
// shell word.
std::string Quoted(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

bool PythonPeer::HasModule(const std::string& module) {
    return Run("import " + module).has_value();
}

std::optional<std::string> PythonPeer::Run(const std::string& script,
                                           const std::vector<std::string>& args) {
    std::string command = "/usr/bin/python3 -c " + Quoted(script);
    for (const auto& arg : args) command += " " + Quoted(arg);
    // Python's error output is thrown away.
    command += " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = ::pclose(pipe);
    // Output only counts when the process ended normally with status 0.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace mervane::test
