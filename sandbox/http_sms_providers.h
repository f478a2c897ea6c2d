#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/sandbox_server.h"

// The eight plain-HTTP SMS providers. Each Add function registers one provider's routes.
// Setting "AutoReports" = "1" of CQijitongxunhttpSMS queues a DELIVRD report for every number
// of an accepted submission.
namespace mervane::sandbox {

// A server of a provider as providers.ini names it, with the port it has when the base
// address gives none.
struct ProviderServer {
    std::string provider;
    std::string server;
    int fixedPort = 0;
    int defaultPort = 0;  // where a fresh installation puts it
};

const std::vector<ProviderServer>& HttpSmsServers();
// Names of the providers, in the order of HttpSmsServers.
std::vector<std::string> HttpSmsProviders();

void AddHttpSmsProviders(SandboxServer& sandbox);

void AddBaixin(SandboxServer& sandbox);
void AddBojinkeji(SandboxServer& sandbox);
void AddHelisizhong(SandboxServer& sandbox);
void AddHezhongsizhuang(SandboxServer& sandbox);
void AddQijitongxun(SandboxServer& sandbox);
void AddTengmedia(SandboxServer& sandbox);
void AddZhongshang(SandboxServer& sandbox);
void AddYilixiongfeng(SandboxServer& sandbox);

// Shared by the handlers.
namespace detail {

// The account when it exists, the password matches (sent as it was typed, or as the
// lower-case MD5 of it) and the service id matches where the account names one.
std::optional<Account> Authenticate(const SandboxServer& sandbox, const std::string& provider,
                                    const std::string& name, const std::string& sentPassword,
                                    const std::string& serviceId, bool md5Password = false);

// GBK text as UTF-8 (answers that clients read as text).
std::string Utf8(const std::string& gbk);

Answer TextAnswer(std::string body, const char* contentType = "text/plain; charset=utf-8");

}  // namespace detail

}  // namespace mervane::sandbox
