#pragma once

#include <span>
#include <string_view>

namespace mervane {

// The servers of the providers as Parameter/providers.ini names them: the adapter class's
// section, the key of one server, and the provider's fixed port that applies when the address
// names none. The client's adapters and the sandbox read the same table.
struct ProviderServerKey {
    const char* section;
    const char* key;
    int fixedPort;
};

std::span<const ProviderServerKey> ProviderServerKeys();
// The fixed port of one server of the table, 0 when the table does not name it.
int FixedPort(std::string_view section, std::string_view key);

}  // namespace mervane
