#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/soap_client.h"
#include "channels/soap_records.h"

namespace mervane {

// What the service proxies share: the SOAP client for one service's endpoint, the proxy
// setting, the time-out, and the reading of typed results. A proxy method returns the call's
// status and writes its out location only on success.
class SoapProxy {
public:
    SoapProxy(std::string endpoint, std::string targetNamespace);
    // The same, following the proxy of the network settings (see SoapClient::FollowProxyOf).
    SoapProxy(std::string endpoint, std::string targetNamespace, const ProviderSettings& settings);
    virtual ~SoapProxy() = default;
    SoapProxy(const SoapProxy&) = delete;
    SoapProxy& operator=(const SoapProxy&) = delete;

    const std::string& Endpoint() const { return m_client.Endpoint(); }
    bool UseProxy(std::string_view host, int port) { return m_client.UseProxy(host, port); }
    bool UseProxy(const HttpProxy& proxy) { return m_client.UseProxy(proxy); }
    void ClearProxy() { m_client.ClearProxy(); }
    void SetTimeoutSeconds(int seconds) { m_client.SetTimeoutSeconds(seconds); }
    int TimeoutSeconds() const { return m_client.TimeoutSeconds(); }
    void SetWaitHook(std::function<void()> hook) { m_client.SetWaitHook(std::move(hook)); }
    // The whole outcome of the last call (fault text, HTTP status), for logs and tests.
    const SoapResult& LastResult() const { return m_last; }

    // An xsd:int / xsd:long as text: optional blanks, an optional sign and digits, nothing
    // else, within range.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    static std::optional<std::int64_t> ParseInt64(std::string_view text);

protected:
    // One call; the result stays in LastResult().
    const SoapResult& Invoke(std::string_view operation, const std::vector<SoapParam>& params);
    // Status of the last call with a typed result read into out on success. A 202 answer is
    // success and leaves out as it was; a nil result gives an empty text. A number that does
    // not read as one is a read failure.
    SoapStatus ReadString(std::string& out);
    SoapStatus ReadLong(std::int64_t& out);
    SoapStatus ReadSubmitState(CSubmitState& out);
    SoapStatus ReadRemain(CRemain& out);

private:
    SoapStatus Fail(std::string error);

    SoapClient m_client;
    SoapResult m_last;
};

}  // namespace mervane
