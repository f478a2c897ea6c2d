/*
 * Reads provider settings from the INI file through a cache shared by copies. Each reading stats
 * the file under the cache mutex and drops every cached value when the stamp differs. It then
 * computes a missing value from a fresh IniFile. Values are keyed by kind plus case-folded section
 * and key. The proxy sits in the same cache but no file change clears it.
 */
#include "channels/provider_settings.h"

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <variant>

#include "channels/http_client.h"
#include "common/base_url.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ini.h"
#include "common/provider_servers.h"

namespace mervane {

// What has been read from the file since it last changed.
class ProviderSettings::Cache {
public:
    // Identity, size and modification time; an atomic replace changes the identity.
    struct Stamp {
        // A failed stat leaves exists false and every field zero, so a missing file keeps one
        // stamp until it appears.
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long seconds = 0;
        long nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp StampOf(const std::filesystem::path& path) {
        Stamp stamp;
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return stamp;
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.seconds = info.st_mtim.tv_sec;
        stamp.nanoseconds = info.st_mtim.tv_nsec;
        return stamp;
    }

    std::mutex mutex;
    Stamp stamp;
    std::map<std::string, std::variant<std::string, HttpTimeouts>> values;
    // Not read from the file: kept whatever the file does.
    std::optional<HttpProxy> proxy;
};

template <typename Value, typename Compute>
Value ProviderSettings::Cached(const std::string& name, Compute compute) const {
    std::lock_guard lock(m_cache->mutex);
    const Cache::Stamp stamp = Cache::StampOf(m_path);
    // Any change drops every cached value of every kind, while the proxy is a separate member and
    // survives.
    if (!(stamp == m_cache->stamp)) {
        m_cache->values.clear();
        m_cache->stamp = stamp;
    }
    auto found = m_cache->values.find(name);
    // compute() runs under the lock, so concurrent readers of the same name read the file once.
    if (found == m_cache->values.end()) found = m_cache->values.emplace(name, compute()).first;
    // std::get would throw for a name stored with the other type; the leading 'S', 'T' or the lone
    // "H" keeps the kinds apart.
    return std::get<Value>(found->second);
}

namespace {

// Cache names are told apart by kind; sections and keys match without regard to ASCII case.
std::string CacheName(char kind, std::string_view section, std::string_view key) {
    // E.g. ('S', "CEmayMMS", "Url") gives "S", the folded section, a newline and the folded key;
    // the newline keeps ("ab","c") apart from ("a","bc").
    std::string name(1, kind);
    name += gbk::FoldCaseAscii(section);
    name += '\n';
    name += gbk::FoldCaseAscii(key);
    return name;
}

std::string DefaultServer(int port) {
    return "http://" + std::string(ProviderSettings::kDefaultHost) + ":" + std::to_string(port);
}

const ProviderServerKey* FindServerKey(std::string_view section, std::string_view key) {
    for (const auto& entry : ProviderSettings::ServerKeys()) {
        if (gbk::EqualsNoCaseAscii(entry.section, section) &&
            gbk::EqualsNoCaseAscii(entry.key, key))
            return &entry;
    }
    return nullptr;
}

}  // namespace

std::span<const ProviderServerKey> ProviderSettings::ServerKeys() { return ProviderServerKeys(); }

const std::vector<ProviderSettings::TextKey>& ProviderSettings::TextKeys() {
    static const std::vector<TextKey> keys = {
        {"CMdMMS", "Province", ""},
        {"CMdMMS", "City", ""},
        {"CMdMMS", "Trade", ""},
        {"CMdMMS", "EntName", ""},
        {"CMdMMS", "Linkman", ""},
        {"CMdMMS", "Phone", ""},
        {"CMdMMS", "Mobile", ""},
        {"CMdMMS", "Email", ""},
        {"CMdMMS", "Fax", ""},
        {"CMdMMS", "Address", ""},
        {"CMdMMS", "Postcode", ""},
        {"CZhongshanghttpSMS", "AppKey", ""},
        {"SOAP", "NamespaceA", kDefaultNamespaceA},
        {"SOAP", "NamespaceB", kDefaultNamespaceB},
    };
    return keys;
}

ProviderSettings::ProviderSettings(std::filesystem::path iniPath)
    : m_path(std::move(iniPath)), m_cache(std::make_shared<Cache>()) {}

ProviderSettings ProviderSettings::InProgramFolder(const std::filesystem::path& programFolder) {
    return ProviderSettings(programFolder / "Parameter" / "providers.ini");
}

std::string ProviderSettings::Server(std::string_view section, std::string_view key) const {
    const ProviderServerKey* entry = FindServerKey(section, key);
    // An unknown key returns empty without reading the file or touching the cache.
    if (!entry) return {};
    return Cached<std::string>(CacheName('S', section, key), [&] {
        IniFile ini(m_path);
        std::string value = ini.GetString(section, key, "");
        // A blank or whitespace-only value means the sandbox default; any other value must parse,
        // and a failed parse caches empty until the file changes.
        if (gbk::Trim(value).empty()) return DefaultServer(entry->defaultPort);
        auto url = BaseUrl::Parse(value, entry->fixedPort);
        return url ? url->ToString() : std::string();
    });
}

std::string ProviderSettings::Text(std::string_view section, std::string_view key) const {
    std::string_view fallback;
    for (const auto& entry : TextKeys()) {
        if (gbk::EqualsNoCaseAscii(entry.section, section) &&
            gbk::EqualsNoCaseAscii(entry.key, key))
            fallback = entry.defaultValue;
    }
    return Cached<std::string>(CacheName('T', section, key), [&] {
        IniFile ini(m_path);
        // fallback points into the static table, so it is still valid when the lambda runs.
        return ini.GetString(section, key, fallback);
    });
}

ProviderSettings::HttpTimeouts ProviderSettings::Timeouts() const {
    return Cached<HttpTimeouts>("H", [&] {
        IniFile ini(m_path);
        IniBatch batch(ini);
        const int connect = ini.GetInt("HTTP", "ConnectTimeout", kDefaultConnectTimeoutSeconds);
        const int total = ini.GetInt("HTTP", "Timeout", kDefaultTimeoutSeconds);
        // E.g. ConnectTimeout=0 or -5 gives 10, while Timeout=30 stays 30.
        return HttpTimeouts{connect >= 1 ? connect : kDefaultConnectTimeoutSeconds,
                            total >= 1 ? total : kDefaultTimeoutSeconds};
    });
}

void ProviderSettings::ApplyTimeouts(HttpClient& client) const {
    const HttpTimeouts timeouts = Timeouts();
    client.SetConnectTimeoutMs(timeouts.connectSeconds * 1000);
    client.SetTimeoutMs(timeouts.totalSeconds * 1000);
}

bool ProviderSettings::SetProxy(std::optional<HttpProxy> proxy) {
    // An empty host counts as no proxy, so its port is never checked.
    if (proxy && proxy->host.empty()) proxy.reset();
    if (proxy && (proxy->port < 1 || proxy->port > 65535)) return false;
    std::lock_guard lock(m_cache->mutex);
    m_cache->proxy = std::move(proxy);
    return true;
}

std::optional<HttpProxy> ProviderSettings::Proxy() const {
    std::lock_guard lock(m_cache->mutex);
    return m_cache->proxy;
}

void ProviderSettings::ApplyProxy(HttpClient& client) const { client.SetProxy(Proxy()); }

bool ProviderSettings::WriteDefaultsIfMissing() const {
    // An existing file is left untouched, whatever keys it lacks.
    if (files::FileExists(m_path)) return true;
    std::error_code ec;
    std::filesystem::create_directories(m_path.parent_path(), ec);
    IniFile ini(m_path);
    IniBatch batch(ini);
    bool ok = true;
    // Sections in the order of the adapters, each server with its text keys after it.
    std::string_view section;
    auto writeTexts = [&](std::string_view ofSection) {
        for (const auto& entry : TextKeys()) {
            if (entry.section == ofSection)
                ok = ini.WriteString(entry.section, entry.key, entry.defaultValue) && ok;
        }
    };
    for (const auto& entry : ServerKeys()) {
        // A section's text keys are written when the server list moves on to another section, and
        // once more after the loop for the last one.
        if (entry.section != section && !section.empty()) writeTexts(section);
        section = entry.section;
        ok = ini.WriteString(entry.section, entry.key, DefaultServer(entry.defaultPort)) && ok;
    }
    writeTexts(section);
    // The SOAP namespaces follow every server section, then the timeouts.
    writeTexts("SOAP");
    ok = ini.WriteInt("HTTP", "ConnectTimeout", kDefaultConnectTimeoutSeconds) && ok;
    ok = ini.WriteInt("HTTP", "Timeout", kDefaultTimeoutSeconds) && ok;
    return batch.Commit() && ok;
}

}  // namespace mervane
