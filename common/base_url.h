#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervane {

// A provider's server address "scheme://host[:port]" as providers.ini holds it. The provider's
// fixed port applies when the address names none.
class BaseUrl {
public:
    // Accepts "http" and "https" (any case; a missing scheme means http), a host name, an IPv4
    // address or a bracketed IPv6 address, an optional port 1-65535, and an optional path
    // prefix (a trailing '/' is dropped). Surrounding blanks are ignored. nullopt otherwise.
    static std::optional<BaseUrl> Parse(std::string_view text, int fixedPort);

    const std::string& Scheme() const { return m_scheme; }
    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }
    const std::string& PathPrefix() const { return m_prefix; }

    // "scheme://host:port" plus the path prefix; the port is always written.
    std::string ToString() const;
    // ToString() followed by path (which starts with '/').
    std::string With(std::string_view path) const;

private:
    std::string m_scheme;
    std::string m_host;
    int m_port = 0;
    std::string m_prefix;
};

}  // namespace mervane
