#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/sandbox_server.h"

// The four SOAP 1.1 services (document/literal, wrapped): "MMS" of CEmayMMS, "MmsWebInterface"
// of CImobileMMS, "Service1" of CImobileSMS and "MdWebService" of CMdMMS. Requests are read as
// envelopes; answers are 200 with the Response/Result elements or 500 with a SOAP Fault.
// The namespaces are the settings "NamespaceA" / "NamespaceB" of the provider "SOAP".
namespace mervane::sandbox {

inline const std::string kSoapEmay = "CEmayMMS";
inline const std::string kSoapImobileMms = "CImobileMMS";
inline const std::string kSoapImobileSms = "CImobileSMS";
inline const std::string kSoapMd = "CMdMMS";
inline const std::string kSoapServer = "Server";
// Packages above this many bytes are refused as too large (MMS and MmsWebInterface).
inline constexpr std::size_t kSoapMaxPackage = 300 * 1024;

// Registers the routes of the four services (ports left to SetPort).
void AddSoapServices(SandboxServer& sandbox);

// For the sandbox program: the routes, the ports of the four [section] Server settings of
// providers.ini (shifted by portBase; not served when pointed at another host), the
// namespaces of [SOAP] and the demo account on each. Returns notes about unusable settings.
std::vector<std::string> AddSoapServicesForProgram(SandboxServer& sandbox,
                                                   const std::filesystem::path& iniPath,
                                                   int portBase, const std::string& account,
                                                   const std::string& password,
                                                   std::int64_t balance);

// The package bytes an accepted MMS submission carried (the ZIP, the container, or the Md
// part list), by its message id; empty when unknown.
std::string SoapPackage(const SandboxServer& sandbox, const std::string& provider,
                        const std::string& messageId);

}  // namespace mervane::sandbox
