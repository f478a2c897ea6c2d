#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/des3.h"

namespace mervane {

// The proxy password at rest: enciphered with the installation's user-file key, so that
// Userlogin.ini never holds it in clear. A stored value is "DES3:" and 96 hexadecimal digits
// (a random block, then the password padded with zero bytes to 40, chained block by block);
// an empty password is stored empty. Any other value is a password an older version stored in
// clear.
class ProxySecret {
public:
    static constexpr std::size_t kPasswordBytes = 31;

    explicit ProxySecret(const std::array<std::uint8_t, 16>& key) : m_cipher(key) {}

    // nullopt when the system gives no random bytes.
    std::optional<std::string> Encipher(std::string_view password) const;
    // The password of a stored value; a value stored in clear is returned as it is (at most
    // kPasswordBytes), nullopt for an enciphered value that does not decipher.
    std::optional<std::string> Decipher(std::string_view stored) const;
    static bool IsEnciphered(std::string_view stored);

private:
    TripleDes m_cipher;
};

}  // namespace mervane
