#pragma once

#include <filesystem>
#include <optional>

#include "channels/account_channels.h"
#include "channels/emay_mms.h"
#include "channels/esapi_proxy.h"
#include "channels/imobile_mms.h"
#include "channels/imobile_sms.h"
#include "channels/md_mms.h"
#include "channels/provider_settings.h"
#include "channels/received_buffer.h"

namespace mervane {

class Ui;

// The adapters the account settings talk to: the SDK channel, the SOAP adapters that keep a
// proxy of their own, and the provider settings whose proxy every HTTP adapter made from them
// uses. Adapters made from Settings() (copies share the proxy) follow every change.
class ProviderChannels : public AccountChannels {
public:
    ProviderChannels(Ui& ui, const std::filesystem::path& programFolder);

    ProviderSettings& Settings() { return m_settings; }
    // The SDK channel, for the SMS balance of channel 0.
    ESAPI_Proxy& Sdk() { return m_sdk; }

    bool ApplySmsProxy(int channel, const ProxySettings& proxy) override;
    bool ApplyMmsProxy(int channel, const ProxySettings& proxy) override;
    int RegistryTransfer(const std::string& serial, const std::string& mobiles) override;
    int CancelTransfer(const std::string& serial) override;
    int SetKey(const std::string& key) override;
    std::string SdkErrorText(int code) const override { return ESAPI_Proxy::ErrorText(code); }

    // The proxy as the HTTP clients take it: nullopt for none (an empty address), or for a
    // port that is not a number from 1 to 65535 (then ok is false).
    static std::optional<HttpProxy> ToHttpProxy(const ProxySettings& proxy, bool& ok);

private:
    // The SOAP adapter's own client: the proxy, or the direct connection back.
    template <typename Soap>
    static bool ApplySoap(Soap& soap, const std::optional<HttpProxy>& proxy);
    // The HTTP adapters' shared proxy; false for a malformed port.
    bool ApplyHttp(const ProxySettings& proxy, std::optional<HttpProxy>& http);

    ProviderSettings m_settings;
    ReceivedBuffer m_replies;
    ESAPI_Proxy m_sdk;
    CEmayMMS m_emay;
    CImobileSMS m_imobileSms;
    CImobileMMS m_imobileMms;
    CMdMMS m_md;
};

}  // namespace mervane
