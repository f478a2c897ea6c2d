#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/sandbox_server.h"

// The server behind our libEUCPComm.so. The exchange is our own: a form POST to /eucp/<op>
// with the serial number "sn" and the library's key "key"; the answer's first line is the
// library's result code, further lines carry the value (an amount, or one reply per line as
// form fields). Accounts are serial numbers whose password is the key; balances count
// messages and the amounts answered are balance times the setting "Price".
namespace mervane::sandbox {

inline const std::string kEucpProvider = "ESAPI_Proxy";
inline const std::string kEucpServer = "Server";
// The port of a fresh installation's [ESAPI_Proxy] Server.
inline constexpr const char* kEucpDefaultPrice = "0.10";

// Registers the routes (the port is left to SetPort, any free port by default).
void AddEucp(SandboxServer& sandbox);

// For the sandbox program: the routes, the port of [ESAPI_Proxy] Server in providers.ini
// (shifted by portBase; not served when it names another host) and the demo account.
// Returns notes about a setting it could not use.
std::vector<std::string> AddEucpForProgram(SandboxServer& sandbox,
                                           const std::filesystem::path& iniPath, int portBase,
                                           const std::string& serial, const std::string& key,
                                           std::int64_t balance);

// The mobile that replies of a serial number are forwarded to; empty when none.
std::string EucpTransfer(const SandboxServer& sandbox, const std::string& serial);

}  // namespace mervane::sandbox
