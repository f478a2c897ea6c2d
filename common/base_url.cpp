/*
 * Parses and prints provider addresses. Parse splits the trimmed text into scheme, authority and
 * path prefix, then splits the authority into host and port. ToString and With rebuild the address
 * and always write the port.
 */
#include "common/base_url.h"

#include "common/gbk.h"

namespace mervane {

std::optional<BaseUrl> BaseUrl::Parse(std::string_view text, int fixedPort) {
    text = gbk::Trim(text);
    BaseUrl url;
    url.m_scheme = "http";
    // Without "://" the whole text is authority and path, and the scheme stays http.
    std::size_t sep = text.find("://");
    if (sep != std::string_view::npos) {
        std::string_view scheme = text.substr(0, sep);
        if (gbk::EqualsNoCaseAscii(scheme, "http"))
            url.m_scheme = "http";
        else if (gbk::EqualsNoCaseAscii(scheme, "https"))
            url.m_scheme = "https";
        else
            return std::nullopt;
        text.remove_prefix(sep + 3);
    }
    std::size_t slash = text.find('/');
    std::string_view authority = text.substr(0, slash);
    // All trailing slashes are removed: "h:81/api//" gives the prefix "/api", and "h/" gives an
    // empty prefix.
    std::string_view prefix = slash == std::string_view::npos ? "" : text.substr(slash);
    while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);

    std::string_view host = authority;
    std::string_view port;
    // A bracketed host keeps its brackets, so the colons inside an IPv6 address are not taken for
    // the port separator.
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    if (host.empty() || host == "[]") return std::nullopt;
    for (char c : host) {
        if (c == ' ' || c == '\t' || c == '@' || c == '?' || c == '#') return std::nullopt;
    }
    // fixedPort applies only when no port was written, and it must itself be 1-65535 or the parse
    // fails.
    url.m_port = fixedPort;
    if (!port.empty()) {
        // Five digits at most keep the value below 100000, so it cannot overflow. The range test
        // below then rejects 0 and 65536-99999.
        if (port.size() > 5) return std::nullopt;
        int value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        url.m_port = value;
    }
    if (url.m_port < 1 || url.m_port > 65535) return std::nullopt;
    url.m_host = std::string(host);
    url.m_prefix = std::string(prefix);
    return url;
}

std::string BaseUrl::ToString() const {
    return m_scheme + "://" + m_host + ":" + std::to_string(m_port) + m_prefix;
}

std::string BaseUrl::With(std::string_view path) const {
    std::string url = ToString();
    url += path;
    return url;
}

}  // namespace mervane
