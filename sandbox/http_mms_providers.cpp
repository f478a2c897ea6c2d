/*
 * Registers the three MMS-capable providers and sets them up for the sandbox program. For each of
 * their servers, the base address in providers.ini decides whether the server is served and on
 * which port. Every provider gets the same demo account. The summary helper shared by their upload
 * handlers is also defined here.
 */
#include "sandbox/http_mms_providers.h"

#include <algorithm>

#include "common/base_url.h"
#include "common/digest.h"
#include "common/ini.h"
#include "common/provider_servers.h"

namespace mervane::sandbox {

namespace {

bool IsLoopback(const std::string& host) {
    // Only these three exact host spellings count; any other address, loopback or not, disables
    // the server.
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

void AddHttpMmsProviders(SandboxServer& sandbox) {
    AddCellhttp(sandbox);
    AddGdhttp(sandbox);
    AddHongshu(sandbox);
}

std::vector<std::string> HttpMmsProviders() { return {"CCellhttp", "CGdhttpSMS", "CHongshuhttp"}; }

std::vector<std::string> AddHttpMmsForProgram(SandboxServer& sandbox,
                                              const std::filesystem::path& iniPath, int portBase,
                                              const std::string& account,
                                              const std::string& password, std::int64_t balance) {
    // Routes are added first, so the Disable and SetPort calls below refer to servers that are
    // already registered.
    AddHttpMmsProviders(sandbox);
    std::vector<std::string> notes;
    IniFile ini(iniPath);
    auto providers = HttpMmsProviders();
    for (const ProviderServerKey& key : ProviderServerKeys()) {
        std::string provider = key.section;
        // ProviderServerKeys lists every provider, so entries outside the three MMS providers are
        // skipped.
        if (std::find(providers.begin(), providers.end(), provider) == providers.end()) continue;
        std::string name = provider + "/" + key.key;
        std::string url = ini.GetString(key.section, key.key, DefaultServerAddress(key.section, key.key));
        int port = key.fixedPort;
        // An unreadable address still serves the server, on its fixed port with a note. A foreign
        // host disables the server and skips the port. Otherwise the parsed port is used.
        if (const auto base = BaseUrl::Parse(url, key.fixedPort); !base) {
            notes.push_back(name + ": bad address " + url + ", using port " +
                            std::to_string(key.fixedPort));
        } else if (!IsLoopback(base->Host())) {
            notes.push_back(name + " points at " + base->Host() + ", not served here");
            sandbox.Disable(provider, key.key);
            continue;
        } else {
            port = base->Port();
        }
        // Every served port is offset by portBase, so 9000 with a portBase of 100 is listened on
        // at 9100.
        sandbox.SetPort(provider, key.key, port + portBase);
    }
    for (const auto& provider : providers) {
        sandbox.AddAccount(provider, {account, password, "", balance});
    }
    return notes;
}

namespace detail {

std::string PackageSummary(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out;
    for (const auto& [name, bytes] : parts) {
        if (!out.empty()) out += ";";
        // For example, parts "1.txt" and "2.jpg" give "1.txt=<md5>;2.jpg=<md5>"; no parts give an
        // empty string.
        out += name + "=" + Md5Hex(bytes);
    }
    return out;
}

}  // namespace detail

}  // namespace mervane::sandbox
