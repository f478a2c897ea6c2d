#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/provider_servers.h"

namespace mervane {

class HttpClient;
struct HttpProxy;

// Deployment settings of the providers in Parameter/providers.ini (GBK, like the other INI
// files): each provider's server addresses, the SOAP namespaces, the application key, the
// registration details and the HTTP time-outs. A missing file or key means the sandbox on
// 127.0.0.1 at each provider's fixed port.
//
// Every reading sees the file as it is on disk at that moment; what was read is kept (shared
// by copies) until the file's size, time or identity changes, so a bulk send does not parse
// the file again for each of its thousands of requests.
class ProviderSettings {
public:
    // A plain text key and its default.
    struct TextKey {
        std::string_view section;
        std::string_view key;
        std::string_view defaultValue;
    };

    static constexpr std::string_view kDefaultHost = "127.0.0.1";
    static constexpr std::string_view kDefaultNamespaceA = "http://tempuri.org/";
    static constexpr std::string_view kDefaultNamespaceB = "http://tempuri.org/MmsWebInterface/";
    static constexpr int kDefaultConnectTimeoutSeconds = 10;
    static constexpr int kDefaultTimeoutSeconds = 60;

    static std::span<const ProviderServerKey> ServerKeys();
    static const std::vector<TextKey>& TextKeys();

    explicit ProviderSettings(std::filesystem::path iniPath);
    // Parameter/providers.ini under the program folder.
    static ProviderSettings InProgramFolder(const std::filesystem::path& programFolder);

    const std::filesystem::path& Path() const { return m_path; }

    // The server's base URL "scheme://host:port" (the port always written; the fixed port when
    // the setting names none). Empty when the setting cannot be read as an address, so the
    // call fails instead of going somewhere else. Unknown keys have no fixed port: empty too.
    std::string Server(std::string_view section, std::string_view key) const;
    // A text setting (GBK) or its default; unknown keys default to empty.
    std::string Text(std::string_view section, std::string_view key) const;
    std::string NamespaceA() const { return Text("SOAP", "NamespaceA"); }
    std::string NamespaceB() const { return Text("SOAP", "NamespaceB"); }
    // [HTTP] ConnectTimeout and Timeout in seconds; a value below 1 gives the default.
    int ConnectTimeoutSeconds() const { return Timeouts().connectSeconds; }
    int TimeoutSeconds() const { return Timeouts().totalSeconds; }
    // Both time-outs of [HTTP] from one reading of the file.
    struct HttpTimeouts {
        int connectSeconds;
        int totalSeconds;
    };
    HttpTimeouts Timeouts() const;
    // Sets both time-outs on a client of the HTTP adapters.
    void ApplyTimeouts(HttpClient& client) const;

    // The proxy of the network settings, shared by every copy of these settings (so every
    // adapter made from them): a change reaches their next call. nullopt: direct connections.
    // A host with a port outside 1-65535 is refused (false) and changes nothing.
    bool SetProxy(std::optional<HttpProxy> proxy);
    std::optional<HttpProxy> Proxy() const;
    // Sets the proxy (or none) on a client of the adapters.
    void ApplyProxy(HttpClient& client) const;

    // Writes the file with every key at its default when it does not exist. True when the
    // file exists afterwards.
    bool WriteDefaultsIfMissing() const;

private:
    class Cache;
    // The cached value for name, or compute()'s value (read from the file) remembered.
    template <typename Value, typename Compute>
    Value Cached(const std::string& name, Compute compute) const;

    std::filesystem::path m_path;
    std::shared_ptr<Cache> m_cache;
};

}  // namespace mervane
