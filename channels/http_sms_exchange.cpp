/*
 * Performs one HTTP request per call for the plain-HTTP SMS adapters and holds helpers they share.
 * Call builds a fresh client and takes its time-outs from the SetTimeoutsMs overrides or from the
 * provider settings. It applies the wait hook and the settings' proxy, escapes the whole URL with
 * WireUrl, and turns the response into a Result of Failed, BadStatus or Ok. The http_sms helpers
 * work on what comes back: ReadCountAnswer reads a balance from an Ok result, ReceiveTime14
 * normalises a reply's receive time, and CopyId copies a platform id into a caller buffer.
 */
#include "channels/http_sms_exchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "channels/answer_text.h"
#include "channels/http_client.h"
#include "common/gbk.h"
#include "common/timestamp.h"

namespace mervane {

HttpSmsExchange::HttpSmsExchange(ProviderSettings settings) : m_settings(std::move(settings)) {}

void HttpSmsExchange::SetTimeoutsMs(int connectMs, int totalMs) {
    m_connectTimeoutMs = connectMs;
    m_timeoutMs = totalMs;
}

std::string HttpSmsExchange::Server(std::string_view section, std::string_view key) const {
    return m_settings.Server(section, key);
}

// Each escaped byte becomes two upper-case hex digits, from its high and low nibble. A space
// (0x20) becomes "%20" and a byte 0xB5 becomes "%B5". The output is never shorter than the input,
// hence the reserve.
std::string HttpSmsExchange::WireUrl(std::string_view url) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '#' || c == '<' || c == '>' || c == '`') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

HttpSmsExchange::Result HttpSmsExchange::Call(Method method, const std::string& base,
                                              const std::string& pathAndQuery, std::string body,
                                              const std::vector<std::string>& headers,
                                              Read read) const {
    Result result;
    if (base.empty()) return result;  // an unreadable server setting: never guess another host

    HttpClient client;
    // When both overrides are set they are used as they are. Otherwise each falls back on its own,
    // so SetTimeoutsMs(5000, 0) gives a 5000 ms connect time-out and the settings' total seconds
    // times 1000.
    if (m_connectTimeoutMs > 0 && m_timeoutMs > 0) {
        client.SetConnectTimeoutMs(m_connectTimeoutMs);
        client.SetTimeoutMs(m_timeoutMs);
    } else {
        const ProviderSettings::HttpTimeouts timeouts = m_settings.Timeouts();
        client.SetConnectTimeoutMs(m_connectTimeoutMs > 0 ? m_connectTimeoutMs
                                                          : timeouts.connectSeconds * 1000);
        client.SetTimeoutMs(m_timeoutMs > 0 ? m_timeoutMs : timeouts.totalSeconds * 1000);
    }
    if (m_waitHook) client.SetWaitHook(m_waitHook);
    m_settings.ApplyProxy(client);  // the network settings' proxy, when the user set one

    HttpRequest request;
    request.method = method == Method::Get ? HttpRequest::Method::Get : HttpRequest::Method::Post;
    // The base is escaped too, not only pathAndQuery. '%' passes unchanged, so components the
    // caller already percent-encoded are not encoded twice.
    request.url = WireUrl(base + pathAndQuery);
    request.headers = headers;
    request.body = std::move(body);
    HttpResponse response = client.Perform(request);
    // With no transfer the default Result goes back: Kind::Failed with an empty answer.
    if (!response.transferred) return result;
    if (response.status != 200) {
        result.kind = Result::Kind::BadStatus;
        return result;
    }
    result.kind = Result::Kind::Ok;
    result.answer = read == Read::Text ? response.Text() : std::move(response.body);
    return result;
}

namespace http_sms {

const char* const kNetworkError = "网络错误！";

void CopyId(char* buffer, std::size_t max, std::string_view value) {
    if (!buffer) return;
    std::memcpy(buffer, value.data(), std::min(max, value.size()));
}

namespace {

// Reads 1..maxDigits digits at pos; advances pos.
std::optional<int> Digits(std::string_view text, std::size_t& pos, std::size_t maxDigits) {
    std::size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + (text[pos++] - '0');
    // No digit at pos leaves pos where it was and gives nullopt. A longer run stops after
    // maxDigits, so "12345" read with 4 gives 1234 and leaves pos on the '5'.
    if (pos == start) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> ReceiveTime14(std::string_view text) {
    std::string_view t = gbk::Trim(text);
    std::size_t pos = 0;
    auto year = Digits(t, pos, 4);
    // The year must have exactly four digits. "123-" fails on pos != 4, and a fifth digit fails
    // the separator check below because Digits stops after four.
    if (!year || pos != 4 || pos >= t.size()) return std::nullopt;
    char separator = t[pos];
    if (separator != '-' && separator != '/' && separator != '.') return std::nullopt;
    ++pos;
    auto month = Digits(t, pos, 2);
    // The second separator must repeat the first, so a mix of '-' and '/' is refused.
    if (!month || pos >= t.size() || t[pos] != separator) return std::nullopt;
    ++pos;
    auto day = Digits(t, pos, 2);
    if (!day) return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    // A date alone is accepted with the time 000000. Otherwise one or more blanks or 'T's must
    // lead to HH:MM with an optional :SS, and nothing may follow.
    if (pos < t.size()) {
        if (t[pos] != ' ' && t[pos] != 'T') return std::nullopt;
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == 'T')) ++pos;
        auto h = Digits(t, pos, 2);
        if (!h || pos >= t.size() || t[pos] != ':') return std::nullopt;
        ++pos;
        auto m = Digits(t, pos, 2);
        if (!m) return std::nullopt;
        hour = *h;
        minute = *m;
        if (pos < t.size() && t[pos] == ':') {
            ++pos;
            auto s = Digits(t, pos, 2);
            if (!s) return std::nullopt;
            second = *s;
        }
        if (pos != t.size()) return std::nullopt;
    }
    // Each value has at most four (year) or two digits, so the result is always 14 characters. A
    // one-digit month or hour such as 7 is padded to "07".
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", *year, *month, *day, hour,
                  minute, second);
    // Parse14 checks the calendar (month lengths, leap years) and the time of day.
    if (!timestamp::Parse14(digits)) return std::nullopt;
    return std::string(digits);
}

bool ReadCountAnswer(const HttpSmsExchange::Result& result, std::int64_t& count) {
    if (!result.Ok()) return false;
    const std::int64_t value = answer::ReadBalance(result.answer);
    count = value < 0 ? 0 : value;
    return value >= 0;
}

}  // namespace http_sms

}  // namespace mervane
