#pragma once

#include <nettle/des.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mervane {

// Two-key triple DES (FIPS 46-3, keying option 2) in ECB mode: a 16-byte key holds K1 and K2;
// a block is enciphered E(K1) D(K2) E(K1) and deciphered D(K1) E(K2) D(K1).
class TripleDes {
public:
    static constexpr std::size_t kBlockSize = 8;
    static constexpr std::size_t kKeySize = 16;

    explicit TripleDes(const std::array<uint8_t, kKeySize>& key);
    // key must hold kKeySize bytes; extra bytes are ignored, missing ones count as zero.
    explicit TripleDes(std::string_view key);

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    // ECB over whole blocks; false (and nothing changed) when the size is not a multiple of 8.
    bool Encrypt(uint8_t* data, std::size_t size) const;
    bool Decrypt(uint8_t* data, std::size_t size) const;
    // Same on a byte string; the result is empty when the size is not a multiple of 8.
    std::string Encrypt(std::string_view data) const;
    std::string Decrypt(std::string_view data) const;

private:
    void SetKeys(const uint8_t* key);
    des_ctx m_k1;
    des_ctx m_k2;
};

}  // namespace mervane
