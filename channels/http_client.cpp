/*
 * Runs blocking HTTP requests through a single libcurl easy handle driven by a multi handle. This
 * lets the calling thread poll the socket in steps of up to 50 ms, run a wait hook between polls
 * and enforce its own stall time-out. Perform resets and reconfigures the easy handle on every
 * call. Write callbacks fill the HttpResponse with body bytes and the final answer's header lines,
 * and afterwards libcurl's result code is mapped onto the response's failure categories.
 * DecodeText turns answer bytes into GBK text: GBK-family charsets pass through, a UTF-8 byte
 * order mark is stripped, and other declared charsets go through iconv.
 */
#include "channels/http_client.h"

#include "channels/exchange_trace.h"
#include "common/http_wait_scope.h"

#include <curl/curl.h>
#include <iconv.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

#include "common/gbk.h"

namespace mervane {

namespace {

// libcurl's global setup runs once per process, whichever client is constructed first, and it is
// not undone here.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The monotonic clock means wall-clock changes can neither trigger nor hide a stall.
long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Progress of one transfer, for the stall time-out: any byte sent or received counts.
struct Activity {
    // Time of the last change in either byte count. Perform starts it at the moment it configures
    // the transfer.
    long long lastMs = 0;
    curl_off_t down = 0;
    curl_off_t up = 0;
};

// Only a change in the totals resets lastMs, because repeated calls with the same totals mean the
// transfer is idle. Returning 0 lets the transfer go on.
int OnProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto* activity = static_cast<Activity*>(user);
    if (downNow != activity->down || upNow != activity->up) {
        activity->down = downNow;
        activity->up = upNow;
        activity->lastMs = MonotonicMs();
    }
    return 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    // Returning the full byte count tells libcurl that every byte was taken. Any other value would
    // make libcurl abort the transfer.
    static_cast<HttpResponse*>(user)->body.append(data, size * count);
    return size * count;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // A new status line starts a new answer (interim 100 answers, proxies): keep the last.
    if (line.substr(0, 5) == "HTTP/") response->headers.clear();
    // Blank lines, such as the one that ends each header block, are not stored.
    if (!line.empty()) response->headers.emplace_back(line);
    return size * count;
}

// Only the ASCII letters A to Z change, so GBK and UTF-8 bytes stay intact.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The charset parameter of a Content-Type value, lower case, empty when there is none.
std::string CharsetOf(std::string_view contentType) {
    std::string lower = LowerAscii(contentType);
    // For "text/xml; Charset=\"GB2312\"", the value starts at the quote and has no delimiter, and
    // dropping the first and last characters gives "gb2312".
    std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::string_view value = std::string_view(lower).substr(at + 8);
    std::size_t end = value.find_first_of(";, \t");
    value = value.substr(0, end);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Any charset iconv knows, to UTF-8; nullopt when iconv does not know it.
std::optional<std::string> IconvToUtf8(std::string_view bytes, const std::string& charset) {
    // iconv_open returns (iconv_t)-1 for a charset it does not know, and DecodeText then falls
    // back to UTF-8.
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    // A copy is made because iconv takes a non-const input pointer.
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // Output is appended to out after every call, so when the 4096-byte buffer fills (E2BIG),
        // the loop simply continues with the rest.
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or cut-off sequence: skip one byte.
            out += "\xEF\xBF\xBD";
            // On any other error, the UTF-8 form of U+FFFD is written and one input byte is
            // skipped, so the loop moves past the bad sequence.
            ++inPtr;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string HttpClient::DecodeText(std::string_view body, std::string_view contentType) {
    std::string charset = CharsetOf(contentType);
    // GBK-family bytes are already in the target encoding and are returned untouched.
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "cp936" ||
        charset == "x-gbk" || charset == "windows-936")
        return std::string(body);
    // An answer that declares no charset is taken as UTF-8.
    if (charset.empty() || charset == "utf-8" || charset == "utf8") {
        if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
        return gbk::FromUtf8(body);
    }
    // A charset unknown to iconv falls back to decoding the bytes as UTF-8.
    if (auto utf8 = IconvToUtf8(body, charset)) return gbk::FromUtf8(*utf8);
    return gbk::FromUtf8(body);
}

std::string HttpResponse::Text() const { return HttpClient::DecodeText(body, contentType); }

// Only the final answer's headers are searched, since WriteHeader clears them at each status line.
// The first match wins, and its value is trimmed.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const std::string& line : headers) {
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (!gbk::EqualsNoCaseAscii(std::string_view(line).substr(0, colon), name)) continue;
        return std::string(gbk::Trim(std::string_view(line).substr(colon + 1)));
    }
    return std::nullopt;
}

// Either init may leave a null handle. Perform checks for that and returns an error response.
HttpClient::HttpClient() {
    GlobalInit();
    m_multi = curl_multi_init();
    m_easy = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (m_easy) curl_easy_cleanup(static_cast<CURL*>(m_easy));
    if (m_multi) curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpClient::SetConnectTimeoutMs(int ms) {
    m_connectTimeoutMs = ms > 0 ? ms : kDefaultConnectTimeoutMs;
}

void HttpClient::SetTimeoutMs(int ms) { m_timeoutMs = ms > 0 ? ms : kDefaultTimeoutMs; }

// Negative values turn the stall check off, the same as 0.
void HttpClient::SetStallTimeoutMs(int ms) { m_stallTimeoutMs = ms > 0 ? ms : 0; }

HttpResponse HttpClient::Get(const std::string& url, const std::vector<std::string>& headers) {
    return Perform({HttpRequest::Method::Get, url, headers, {}});
}

HttpResponse HttpClient::Post(const std::string& url, std::string body,
                              const std::vector<std::string>& headers) {
    return Perform({HttpRequest::Method::Post, url, headers, std::move(body)});
}

HttpResponse HttpClient::Perform(const HttpRequest& request) {
    HttpResponse response;
    auto* multi = static_cast<CURLM*>(m_multi);
    auto* easy = static_cast<CURL*>(m_easy);
    if (!multi || !easy) {
        response.error = "HTTP client could not be initialised";
        return response;
    }
    // Options of the previous call must not leak into this one; the connection cache lives in
    // the multi handle and survives the reset.
    curl_easy_reset(easy);
    // libcurl writes its failure text here during the transfer. The buffer is detached again
    // before Perform returns.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals, for example for DNS time-outs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Only http and https URLs are allowed, and this holds for redirect targets too.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs));
    // The progress callback updates this stack object while the multi loop below runs.
    Activity activity;
    activity.lastMs = MonotonicMs();
    // Progress callbacks are off by default; the stall check needs them.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &activity);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, m_userAgent.c_str());
    if (m_followRedirects) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &response);

    std::string proxyUrl;
    if (m_proxy && !m_proxy->host.empty()) {
        proxyUrl = "http://" + m_proxy->host + ":" + std::to_string(m_proxy->port);
        curl_easy_setopt(easy, CURLOPT_PROXY, proxyUrl.c_str());
        if (!m_proxy->user.empty()) {
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, m_proxy->user.c_str());
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, m_proxy->password.c_str());
        }
    } else {
        // An empty proxy string forces a direct connection, ignoring the proxy environment
        // variables.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }

    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers)
        headers = curl_slist_append(headers, header.c_str());
    if (request.method == HttpRequest::Method::Post) {
        // No "Expect: 100-continue" round trip: the servers answer the whole request at once.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size is set explicitly so that a body containing zero bytes is sent in full. libcurl
        // does not copy POSTFIELDS, and request.body stays alive for the whole call.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    CURLcode result = CURLE_OK;
    // Adding the handle starts the transfer. A failure to add it is reported as an init failure.
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        result = CURLE_FAILED_INIT;
    } else {
        bool done = false;
        while (!done) {
            int running = 0;
            CURLMcode mc = curl_multi_perform(multi, &running);
            // Waits at most 50 ms for socket activity, so the stall check and the wait hook run at
            // least that often while the transfer is live.
            if (mc == CURLM_OK && running > 0) mc = curl_multi_poll(multi, nullptr, 0, 50, nullptr);
            if (mc != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            // Drains every queued message, but only this handle's DONE message ends the loop.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            // libcurl's own low-speed check only looks back in steps of several seconds.
            if (!done && m_stallTimeoutMs > 0 &&
                MonotonicMs() - activity.lastMs > m_stallTimeoutMs) {
                result = CURLE_OPERATION_TIMEDOUT;
                snprintf(errorBuffer, sizeof errorBuffer, "No data for %d ms", m_stallTimeoutMs);
                break;
            }
            if (!done && running == 0) {
                result = CURLE_FAILED_INIT;  // finished without telling how: do not spin
                break;
            }
            if (!done) {
                // The client's own hook takes priority over the thread's HttpWaitScope hook.
                if (m_waitHook) m_waitHook();
                else HttpWaitScope::RunHook();
            }
        }
        // The handle is removed on every way out of the loop, so it can be added again on the next
        // call.
        curl_multi_remove_handle(multi, easy);
    }
    curl_slist_free_all(headers);

    long status = 0;
    // The status and request size are read even after a failure, so a partial answer still reports
    // its code. requestSent warns callers that the server may have acted on the request.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    long requestBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    response.requestSent = requestBytes > 0;
    char* contentType = nullptr;
    // The string belongs to the easy handle, so it is copied before the next reset can free it.
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        response.contentType = contentType;
    response.transferred = result == CURLE_OK;
    response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
    // Errors in setting up the connection, including a malformed URL or an unsupported scheme,
    // count as Connect. The stall time-out lands in Timeout, the same as libcurl's own time-out.
    switch (result) {
        case CURLE_OK:
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            response.failure = HttpResponse::Failure::Connect;
            break;
        case CURLE_SEND_ERROR:
            response.failure = HttpResponse::Failure::Send;
            break;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            response.failure = HttpResponse::Failure::Receive;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            response.failure = HttpResponse::Failure::Timeout;
            break;
        default:
            response.failure = HttpResponse::Failure::Other;
            break;
    }
    // The buffer's text is preferred, which also carries the stall message. Otherwise libcurl's
    // generic text for the code is used.
    if (result != CURLE_OK)
        response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
    // The error buffer lives on this stack frame only.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    // Every response, failed or not, is passed to the trace before returning.
    ExchangeTrace::Note(response);
    return response;
}

}  // namespace mervane
