#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mervane::test {

// /usr/bin/python3 as an outside reader or writer of spreadsheet files.
class PythonPeer {
public:
    // True when the interpreter runs and can import module.
    static bool HasModule(const std::string& module);
    // Runs script with the arguments; its standard output (UTF-8) when it exits 0.
    static std::optional<std::string> Run(const std::string& script,
                                          const std::vector<std::string>& args = {});
};

}  // namespace mervane::test
