#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

struct HttpProxy {
    std::string host;
    int port = 0;
    std::string user;  // empty: no proxy authentication
    std::string password;
};

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;                  // POST only
};

// The outcome of one exchange. transferred is false when no complete answer arrived (no
// connection, time-out, answer cut off); status and body then hold whatever came.
struct HttpResponse {
    enum class Failure { None, Connect, Send, Receive, Timeout, Other };

    bool transferred = false;
    Failure failure = Failure::None;
    bool timedOut = false;
    // Some bytes of the request went out: the server may have acted on it even when no answer
    // came back. False when the connection was never made.
    bool requestSent = false;
    long status = 0;
    std::string body;                  // the answer's bytes as they came
    std::string contentType;           // the Content-Type header, empty when none
    std::vector<std::string> headers;  // the final answer's header lines, without CR LF
    std::string error;                 // why the transfer failed, empty on success

    bool Ok() const { return transferred && status == 200; }
    // The body decoded from the charset the answer declares (UTF-8 when it declares none) into
    // GBK; GBK-family answers are taken as they are.
    std::string Text() const;
    // The value of the first header with that name (ASCII case ignored), nullopt when absent.
    std::optional<std::string> Header(std::string_view name) const;
};

// Synchronous HTTP over libcurl. A call returns when the answer is complete, the connection
// failed or a time-out struck; there is no endless wait. Between polls of the socket the wait
// hook runs (the client's own, else the thread's HttpWaitScope), so a window can keep painting
// while the call blocks. One client keeps its connection open for the next call to the same
// server.
class HttpClient {
public:
    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static constexpr int kDefaultTimeoutMs = 60000;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Values <= 0 restore the defaults.
    void SetConnectTimeoutMs(int ms);
    void SetTimeoutMs(int ms);
    // Fails the call when no byte goes out or comes in for that long (0: off).
    void SetStallTimeoutMs(int ms);
    int ConnectTimeoutMs() const { return m_connectTimeoutMs; }
    int TimeoutMs() const { return m_timeoutMs; }

    void SetWaitHook(std::function<void()> hook) { m_waitHook = std::move(hook); }
    // Without a proxy the connection is direct (proxy variables of the environment are not
    // consulted).
    void SetProxy(std::optional<HttpProxy> proxy) { m_proxy = std::move(proxy); }
    const std::optional<HttpProxy>& Proxy() const { return m_proxy; }
    void SetUserAgent(std::string userAgent) { m_userAgent = std::move(userAgent); }
    // Redirects are followed (at most 5), as the browsers' HTTP object does; off for SOAP.
    void SetFollowRedirects(bool follow) { m_followRedirects = follow; }

    HttpResponse Get(const std::string& url, const std::vector<std::string>& headers = {});
    HttpResponse Post(const std::string& url, std::string body,
                      const std::vector<std::string>& headers = {});
    HttpResponse Perform(const HttpRequest& request);

    // The bytes decoded from charset into GBK (see HttpResponse::Text).
    static std::string DecodeText(std::string_view body, std::string_view contentType);

private:
    void* m_multi = nullptr;  // CURLM*
    void* m_easy = nullptr;   // CURL*
    int m_connectTimeoutMs = kDefaultConnectTimeoutMs;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_stallTimeoutMs = 0;
    std::function<void()> m_waitHook;
    std::optional<HttpProxy> m_proxy;
    std::string m_userAgent = "Mervane/1.0";
    bool m_followRedirects = true;
};

}  // namespace mervane
