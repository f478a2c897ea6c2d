#include "channels/provider_settings.h"

#include "common/base_url.h"
#include "common/provider_servers.h"
#include "channels/http_client.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ini.h"

namespace mervane {

namespace {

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

ProviderSettings::ProviderSettings(std::filesystem::path iniPath) : m_path(std::move(iniPath)) {}

ProviderSettings ProviderSettings::InProgramFolder(const std::filesystem::path& programFolder) {
    return ProviderSettings(programFolder / "Parameter" / "providers.ini");
}

std::string ProviderSettings::Server(std::string_view section, std::string_view key) const {
    const ProviderServerKey* entry = FindServerKey(section, key);
    if (!entry) return {};
    IniFile ini(m_path);
    std::string value = ini.GetString(section, key, "");
    if (gbk::Trim(value).empty()) return DefaultServer(entry->fixedPort);
    auto url = BaseUrl::Parse(value, entry->fixedPort);
    return url ? url->ToString() : std::string();
}

std::string ProviderSettings::Text(std::string_view section, std::string_view key) const {
    std::string_view fallback;
    for (const auto& entry : TextKeys()) {
        if (gbk::EqualsNoCaseAscii(entry.section, section) &&
            gbk::EqualsNoCaseAscii(entry.key, key))
            fallback = entry.defaultValue;
    }
    IniFile ini(m_path);
    return ini.GetString(section, key, fallback);
}

ProviderSettings::HttpTimeouts ProviderSettings::Timeouts() const {
    IniFile ini(m_path);
    IniBatch batch(ini);
    const int connect = ini.GetInt("HTTP", "ConnectTimeout", kDefaultConnectTimeoutSeconds);
    const int total = ini.GetInt("HTTP", "Timeout", kDefaultTimeoutSeconds);
    return {connect >= 1 ? connect : kDefaultConnectTimeoutSeconds,
            total >= 1 ? total : kDefaultTimeoutSeconds};
}

void ProviderSettings::ApplyTimeouts(HttpClient& client) const {
    const HttpTimeouts timeouts = Timeouts();
    client.SetConnectTimeoutMs(timeouts.connectSeconds * 1000);
    client.SetTimeoutMs(timeouts.totalSeconds * 1000);
}

bool ProviderSettings::WriteDefaultsIfMissing() const {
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
        if (entry.section != section && !section.empty()) writeTexts(section);
        section = entry.section;
        ok = ini.WriteString(entry.section, entry.key, DefaultServer(entry.fixedPort)) && ok;
    }
    writeTexts(section);
    writeTexts("SOAP");
    ok = ini.WriteInt("HTTP", "ConnectTimeout", kDefaultConnectTimeoutSeconds) && ok;
    ok = ini.WriteInt("HTTP", "Timeout", kDefaultTimeoutSeconds) && ok;
    return batch.Commit() && ok;
}

}  // namespace mervane
