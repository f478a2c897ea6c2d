/*
 * Routes the account settings' proxy and SDK calls to the provider adapters. Each Apply call
 * converts the proxy with ToHttpProxy and stores it in the shared ProviderSettings, which the HTTP
 * adapters read on every call. It then sets it, by channel number, on the SOAP adapters that keep
 * their own client, or on the SDK. Transfer and key calls go straight to the SDK channel.
 */
#include "channels/provider_channels.h"

#include "common/numbers.h"

namespace mervane {

// Members are built in declaration order, so m_settings is ready before the adapters copy it, and
// m_replies before m_sdk takes it.
ProviderChannels::ProviderChannels(Ui& ui, const std::filesystem::path& programFolder)
    : m_settings(ProviderSettings::InProgramFolder(programFolder)),
      m_sdk(ui, m_replies, programFolder),
      m_emay(m_settings),
      m_imobileSms(m_settings),
      m_imobileMms(m_settings),
      m_md(m_settings) {}

std::optional<HttpProxy> ProviderChannels::ToHttpProxy(const ProxySettings& proxy, bool& ok) {
    ok = true;
    if (proxy.address.empty()) return std::nullopt;
    // Only one to five digits pass: "99999" passes here and is refused by the range check, while "
    // 80" or "+80" give port 0 and ok false.
    const bool digits = !proxy.port.empty() && proxy.port.size() <= 5 &&
                        proxy.port.find_first_not_of("0123456789") == std::string::npos;
    const int port = digits ? LeadingInt(proxy.port) : 0;
    if (port < 1 || port > 65535) {
        ok = false;
        return std::nullopt;
    }
    return HttpProxy{proxy.address, port, proxy.user, proxy.password};
}

template <typename Soap>
bool ProviderChannels::ApplySoap(Soap& soap, const std::optional<HttpProxy>& proxy) {
    if (!proxy) {
        soap.ClearProxy();
        return true;
    }
    return soap.UseProxy(*proxy);
}

bool ProviderChannels::ApplyHttp(const ProxySettings& proxy, std::optional<HttpProxy>& http) {
    bool ok = false;
    http = ToHttpProxy(proxy, ok);
    return ok && m_settings.SetProxy(http);
}

bool ProviderChannels::ApplySmsProxy(int channel, const ProxySettings& proxy) {
    std::optional<HttpProxy> http;
    const bool httpOk = ApplyHttp(proxy, http);
    switch (channel) {
        case 0:
            // The SDK channel takes the raw fields, and its own result decides, whatever ApplyHttp
            // returned.
            return m_sdk.SetProxy(proxy.address, proxy.port, proxy.user, proxy.password) == 1;
        case 1:
            return httpOk && ApplySoap(m_imobileSms.Proxy(), http);
        case 4:
            return httpOk && ApplySoap(m_md.Proxy(), http);
        case 11:
            return false;  // no adapter serves it
        default:
            return httpOk;  // the HTTP adapters take it from the settings
    }
}

bool ProviderChannels::ApplyMmsProxy(int channel, const ProxySettings& proxy) {
    std::optional<HttpProxy> http;
    const bool httpOk = ApplyHttp(proxy, http);
    // A bad port fails every MMS channel before any SOAP client is changed.
    if (!httpOk) return false;
    switch (channel) {
        case 0:
            return ApplySoap(m_emay.Proxy(), http);
        case 1:
            // The && leaves the MMS client unchanged when the SMS one fails.
            return ApplySoap(m_imobileSms.Proxy(), http) && ApplySoap(m_imobileMms.Proxy(), http);
        case 4:
            return ApplySoap(m_md.Proxy(), http);
        case 2:
        case 5:
        case 6:
            return true;  // the HTTP adapters take it from the settings
        default:
            return false;  // no MMS adapter serves it
    }
}

int ProviderChannels::RegistryTransfer(const std::string& serial, const std::string& mobiles) {
    return m_sdk.RegistryTransfer(serial, mobiles);
}

int ProviderChannels::CancelTransfer(const std::string& serial) {
    return m_sdk.CancelTransfer(serial);
}

int ProviderChannels::SetKey(const std::string& key) { return m_sdk.SetKey(key); }

}  // namespace mervane
