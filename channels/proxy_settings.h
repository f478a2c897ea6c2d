#pragma once

#include <string>

namespace mervane {

// The proxy of the network settings as the user typed it (GBK, each at most 31 bytes); an
// empty address means no proxy.
struct ProxySettings {
    std::string address;
    std::string port;
    std::string user;
    std::string password;
};

}  // namespace mervane
