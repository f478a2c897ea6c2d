#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/sandbox_server.h"

namespace mervane::sandbox {

// Reads the provider base addresses of Parameter/providers.ini ("scheme://host[:port]", the
// provider's fixed port when none is given; a missing key means 127.0.0.1) and sets the
// sandbox's ports, shifted by portBase. Servers pointed at another host are not served. Also
// takes the application key of CZhongshanghttpSMS. Returns one note per server it skipped or
// could not read.
std::vector<std::string> ApplyProviderSettings(SandboxServer& sandbox,
                                               const std::filesystem::path& iniPath, int portBase);

}  // namespace mervane::sandbox
