#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mervane {

// The servers of the providers as Parameter/providers.ini names them: the adapter class's
// section, the key of one server, the provider's fixed port that applies when the address
// names none, and the port of the sandbox on 127.0.0.1 that a fresh installation uses (always
// above 1023, so the sandbox runs without root). The client's adapters and the sandbox read
// the same table.
struct ProviderServerKey {
    const char* section;
    const char* key;
    int fixedPort;
    int defaultPort;
};

std::span<const ProviderServerKey> ProviderServerKeys();
// The fixed port of one server of the table, 0 when the table does not name it.
int FixedPort(std::string_view section, std::string_view key);
// The address of a fresh installation, "http://127.0.0.1:PORT"; empty when the table does not
// name the server.
std::string DefaultServerAddress(std::string_view section, std::string_view key);

}  // namespace mervane
