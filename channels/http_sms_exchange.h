#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/provider_settings.h"

namespace mervane {

// The one HTTP exchange every plain-HTTP SMS adapter performs: a fresh client per call (no
// connection outlives the operation), the provider's server from providers.ini, the time-outs
// of the [HTTP] section, and the answer read as text (decoded into GBK) or as raw bytes.
class HttpSmsExchange {
public:
    enum class Method { Get, Post };
    enum class Read { Text, Bytes };

    struct Result {
        enum class Kind {
            Failed,     // no answer at all: no server setting, no connection, time-out
            BadStatus,  // an answer whose status is not 200; its body is not looked at
            Ok,
        };
        Kind kind = Kind::Failed;
        std::string answer;  // GBK (Read::Text) or the body's bytes (Read::Bytes)

        bool Ok() const { return kind == Kind::Ok; }
    };

    explicit HttpSmsExchange(ProviderSettings settings);

    // Overrides the time-outs of the settings (milliseconds; <= 0 goes back to the settings).
    void SetTimeoutsMs(int connectMs, int totalMs);
    // Runs between polls of the socket while a call blocks.
    void SetWaitHook(std::function<void()> hook) { m_waitHook = std::move(hook); }

    // Base URL of a server of a provider; empty when the setting is unusable.
    std::string Server(std::string_view section, std::string_view key) const;

    // base + pathAndQuery, with the bytes a URL cannot carry raw escaped (see WireUrl). Every
    // value in pathAndQuery and in a form body is already a URL component (PercentEncodeAll), so
    // that no text or number can add or end a field.
    Result Call(Method method, const std::string& base, const std::string& pathAndQuery,
                std::string body, const std::vector<std::string>& headers, Read read) const;

    // The URL as the browsers' HTTP object puts it on the wire: blanks, control bytes, the
    // characters '"', '<', '>', '`' and every byte above 0x7F (the GBK bytes of a text placed
    // unescaped) become "%XX"; everything else, '&', '=', '+' and '%' included, stays. A '#'
    // of a text becomes "%23" too, or the rest of the URL would be dropped as a fragment.
    static std::string WireUrl(std::string_view url);

private:
    ProviderSettings m_settings;
    int m_connectTimeoutMs = 0;
    int m_timeoutMs = 0;
    std::function<void()> m_waitHook;
};

// Shared pieces of the HTTP SMS adapters.
namespace http_sms {

extern const char* const kNetworkError;  // "网络错误！"

// Copies at most max bytes of value into a caller-zeroed message-id buffer; no terminator is
// added beyond what the copy gives.
void CopyId(char* buffer, std::size_t max, std::string_view value);

// A balance answered as one number: no answer leaves count alone and fails; a negative number
// fails with a count of 0.
bool ReadCountAnswer(const HttpSmsExchange::Result& result, std::int64_t& count);

// A reply's receive time as the providers write it ("YYYY-MM-DD HH:MM:SS", '/' or '.' between
// the date's parts, seconds or the whole time of day optional) as 14 digits; nullopt when it
// does not name a real date and time.
std::optional<std::string> ReceiveTime14(std::string_view text);

}  // namespace http_sms

}  // namespace mervane
