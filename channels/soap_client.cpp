#include "channels/soap_client.h"

#include <curl/curl.h>

#include <algorithm>

#include "channels/soap_envelope.h"

namespace mervane {

namespace {

// "host" or "host:port" of an absolute URL, the port left out when it is 80; empty when the
// URL has no authority.
std::string HostHeaderValue(const std::string& url) {
    std::string value;
    CURLU* handle = curl_url();
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            value = host;
            if (curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
                std::string_view(port) != "80") {
                value += ':';
                value += port;
            }
        }
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return value;
}

}  // namespace

SoapClient::SoapClient(std::string endpoint, std::string targetNamespace)
    : m_endpoint(std::move(endpoint)), m_namespace(std::move(targetNamespace)) {
    SetTimeoutSeconds(kDefaultTimeoutSeconds);
    m_http.SetUserAgent("Mervane-SOAP/1.0");
    m_http.SetFollowRedirects(false);
}

bool SoapClient::UseProxy(std::string_view host, int port) {
    return UseProxy(HttpProxy{std::string(host), port, {}, {}});
}

bool SoapClient::UseProxy(const HttpProxy& proxy) {
    if (proxy.host.empty() || proxy.port < 1 || proxy.port > 65535) return false;
    m_http.SetProxy(proxy);
    m_ownProxy = true;
    return true;
}

void SoapClient::ClearProxy() {
    m_http.SetProxy(std::nullopt);
    m_ownProxy = false;
}

void SoapClient::SetTimeoutSeconds(int seconds) {
    m_timeoutSeconds = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
    // The limit is on the connection and on each read; the whole call may take longer as long
    // as the answer keeps coming, but never without bound.
    m_http.SetConnectTimeoutMs(m_timeoutSeconds * 1000);
    m_http.SetStallTimeoutMs(m_timeoutSeconds * 1000);
    m_http.SetTimeoutMs(std::max(HttpClient::kDefaultTimeoutMs, m_timeoutSeconds * 6000));
}

void SoapClient::SetWaitHook(std::function<void()> hook) { m_http.SetWaitHook(std::move(hook)); }

std::vector<std::string> SoapClient::RequestHeaders(std::string_view operation) const {
    return {
        "Host: " + HostHeaderValue(m_endpoint),
        "Content-Type: text/xml; charset=utf-8",
        "SOAPAction: " + SoapEnvelope::Action(m_namespace, operation),
        "Accept: text/xml",
    };
}

SoapResult SoapClient::Call(std::string_view operation, const std::vector<SoapParam>& params) {
    if (!m_ownProxy && m_settings) m_settings->ApplyProxy(m_http);
    HttpResponse response = m_http.Post(
        m_endpoint, SoapEnvelope::Build(m_namespace, operation, params), RequestHeaders(operation));
    if (!response.transferred) {
        SoapResult result;
        result.httpStatus = response.status;
        result.error = response.error;
        switch (response.failure) {
            case HttpResponse::Failure::Send:
                result.status = SoapStatus::SendFailure;
                break;
            case HttpResponse::Failure::Receive:
                result.status = SoapStatus::ReadFailure;
                break;
            case HttpResponse::Failure::Timeout:
                // A time-out before the request went out counts as a connect failure; after it
                // the answer is missing, and the service may well have acted on the request.
                result.status =
                    response.requestSent ? SoapStatus::ReadFailure : SoapStatus::ConnectFailure;
                break;
            default:
                result.status = SoapStatus::ConnectFailure;
                break;
        }
        return result;
    }
    return SoapAnswer::Parse(response.status, response.body, operation);
}

}  // namespace mervane
