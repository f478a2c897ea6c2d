/*
 * Builds two-key triple DES on nettle's single DES. Both key schedules are set once in the
 * constructor, and each block passes through the three DES steps. The buffer and string forms of
 * Encrypt and Decrypt apply the block functions in place, block by block.
 */
#include "common/des3.h"

#include <algorithm>

namespace mervane {

TripleDes::TripleDes(const std::array<uint8_t, kKeySize>& key) { SetKeys(key.data()); }

TripleDes::TripleDes(std::string_view key) {
    uint8_t bytes[kKeySize] = {};
    // A short key is padded with zero bytes, and a long one is cut at 16.
    std::copy_n(key.data(), std::min(key.size(), kKeySize), bytes);
    SetKeys(bytes);
}

void TripleDes::SetKeys(const uint8_t* key) {
    // DES ignores the parity bits, but nettle wants them right. A weak key is reported by
    // des_set_key yet still scheduled; the key is fixed by the installation, so it is used.
    uint8_t fixed[kKeySize];
    des_fix_parity(kKeySize, fixed, key);
    // The first eight bytes form K1 and the next eight form K2.
    des_set_key(&m_k1, fixed);
    des_set_key(&m_k2, fixed + DES_KEY_SIZE);
}

void TripleDes::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    // The intermediate values go through a and b, so in and out may be the same buffer, as Encrypt
    // and Decrypt pass them.
    uint8_t a[kBlockSize], b[kBlockSize];
    des_encrypt(&m_k1, kBlockSize, a, in);
    des_decrypt(&m_k2, kBlockSize, b, a);
    des_encrypt(&m_k1, kBlockSize, out, b);
}

void TripleDes::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    uint8_t a[kBlockSize], b[kBlockSize];
    des_decrypt(&m_k1, kBlockSize, a, in);
    des_encrypt(&m_k2, kBlockSize, b, a);
    des_decrypt(&m_k1, kBlockSize, out, b);
}

bool TripleDes::Encrypt(uint8_t* data, std::size_t size) const {
    // The size is checked before any block is touched. Size 0 passes and changes nothing.
    if (size % kBlockSize != 0) return false;
    for (std::size_t i = 0; i < size; i += kBlockSize) EncryptBlock(data + i, data + i);
    return true;
}

bool TripleDes::Decrypt(uint8_t* data, std::size_t size) const {
    if (size % kBlockSize != 0) return false;
    for (std::size_t i = 0; i < size; i += kBlockSize) DecryptBlock(data + i, data + i);
    return true;
}

std::string TripleDes::Encrypt(std::string_view data) const {
    std::string out(data);
    // An empty input also returns empty, the same as a rejected size.
    if (!Encrypt(reinterpret_cast<uint8_t*>(out.data()), out.size())) return {};
    return out;
}

std::string TripleDes::Decrypt(std::string_view data) const {
    std::string out(data);
    if (!Decrypt(reinterpret_cast<uint8_t*>(out.data()), out.size())) return {};
    return out;
}

}  // namespace mervane
