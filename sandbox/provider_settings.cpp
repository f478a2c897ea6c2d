/*
 * Maps each HTTP SMS server's address in providers.ini to a sandbox port, or disables the server
 * when the address names another host. It also copies the Zhongshang application key into the
 * sandbox settings.
 */
#include "sandbox/provider_settings.h"

#include "common/base_url.h"
#include "common/ini.h"
#include "common/provider_servers.h"
#include "sandbox/http_sms_providers.h"

namespace mervane::sandbox {

namespace {

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

std::vector<std::string> ApplyProviderSettings(SandboxServer& sandbox,
                                               const std::filesystem::path& iniPath, int portBase) {
    std::vector<std::string> notes;
    IniFile ini(iniPath);
    for (const auto& server : HttpSmsServers()) {
        std::string name = server.provider + "/" + server.server;
        std::string url = ini.GetString(server.provider, server.server,
                                        DefaultServerAddress(server.provider, server.server));
        int port = server.fixedPort;
        // A parse failure still serves the server on its fixed port. A non-loopback host disables
        // it without setting any port.
        if (const auto base = BaseUrl::Parse(url, server.fixedPort); !base) {
            notes.push_back(name + ": bad address " + url + ", using port " +
                            std::to_string(server.fixedPort));
        } else if (!IsLoopback(base->Host())) {
            notes.push_back(name + " points at " + base->Host() + ", not served here");
            sandbox.Disable(server.provider, server.server);
            continue;
        } else {
            port = base->Port();
        }
        sandbox.SetPort(server.provider, server.server, port + portBase);
    }
    std::string appKey = ini.GetString("CZhongshanghttpSMS", "AppKey", "");
    // An empty or missing key leaves any existing setting untouched.
    if (!appKey.empty()) sandbox.SetSetting("CZhongshanghttpSMS", "AppKey", appKey);
    return notes;
}

}  // namespace mervane::sandbox
