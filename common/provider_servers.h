#pragma once

#include <span>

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

}  // namespace mervane
