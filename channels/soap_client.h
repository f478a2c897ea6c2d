#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/http_client.h"
#include "channels/provider_settings.h"
#include "channels/soap_answer.h"
#include "channels/soap_param.h"

namespace mervane {

// The SOAP 1.1 client under the service proxies: writes the envelope, posts it to the
// endpoint (keeping the connection for the next call) and reads the answer.
class SoapClient {
public:
    static constexpr int kDefaultTimeoutSeconds = 10;

    // endpoint: the absolute URL of the service ("http://host:port/path.asmx").
    SoapClient(std::string endpoint, std::string targetNamespace);

    void SetEndpoint(std::string endpoint) { m_endpoint = std::move(endpoint); }
    const std::string& Endpoint() const { return m_endpoint; }
    void SetNamespace(std::string targetNamespace) { m_namespace = std::move(targetNamespace); }
    const std::string& Namespace() const { return m_namespace; }

    // All later calls go through the HTTP proxy at host:port, with the absolute request URI.
    // An empty host or a port outside 1-65535 is refused (false) and changes nothing.
    bool UseProxy(std::string_view host, int port);
    // The same with the proxy's own user and password (an empty user: no authentication).
    bool UseProxy(const HttpProxy& proxy);
    void ClearProxy();
    // Without a proxy of its own, each call takes the proxy of these settings as it is then.
    void FollowProxyOf(const ProviderSettings& settings) { m_settings = settings; }

    // How long a call waits for the connection and for each read; it stays for later calls.
    void SetTimeoutSeconds(int seconds);
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    void SetWaitHook(std::function<void()> hook);

    // The request headers of a call besides Content-Length (libcurl writes that one from the
    // body), in the order they are sent.
    std::vector<std::string> RequestHeaders(std::string_view operation) const;

    SoapResult Call(std::string_view operation, const std::vector<SoapParam>& params);

private:
    HttpClient m_http;
    bool m_ownProxy = false;
    std::optional<ProviderSettings> m_settings;
    std::string m_endpoint;
    std::string m_namespace;
    int m_timeoutSeconds = kDefaultTimeoutSeconds;
};

}  // namespace mervane
