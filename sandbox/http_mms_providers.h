#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sandbox/sandbox_server.h"

// The three HTTP providers that carry MMS as well as SMS: Cellhttp, Gdhttp and Hongshu. Their
// MMS packages are unpacked and checked on arrival; the setting "LastPackage" of the provider
// then names every part of the last accepted package as "name=<upper-case MD5>;…" and the
// journal's text is the MMS subject.
//
// Settings: "CGdhttpSMS" "HomeServer" = "SmsServer9000" or "SmsServer9002" keeps the SMS
// accounts on that one port (the other answers a negative count); empty serves them on both.
namespace mervane::sandbox {

void AddCellhttp(SandboxServer& sandbox);
void AddGdhttp(SandboxServer& sandbox);
void AddHongshu(SandboxServer& sandbox);

void AddHttpMmsProviders(SandboxServer& sandbox);
std::vector<std::string> HttpMmsProviders();

// For the sandbox program: the routes, the ports of providers.ini (shifted by portBase; not
// served when a server names another host) and the demo account of each provider.
std::vector<std::string> AddHttpMmsForProgram(SandboxServer& sandbox,
                                              const std::filesystem::path& iniPath, int portBase,
                                              const std::string& account,
                                              const std::string& password, std::int64_t balance);

namespace detail {

// "name=<MD5>;…" of the parts.
std::string PackageSummary(const std::vector<std::pair<std::string, std::string>>& parts);

}  // namespace detail

}  // namespace mervane::sandbox
