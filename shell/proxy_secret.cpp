#include "shell/proxy_secret.h"

#include <sys/random.h>

#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::string_view kMark = "DES3:";
constexpr std::size_t kBlock = TripleDes::kBlockSize;
// Every password fills the same room (its length stays hidden), and a last block of zero bytes
// tells a value enciphered under another key.
constexpr std::size_t kPlainBytes = 40;
// A random first block, then the padded password chained block by block (CBC), so that equal
// passwords and the zero padding never show as equal blocks.
constexpr std::size_t kCipherBytes = kBlock + kPlainBytes;
constexpr const char* kHex = "0123456789ABCDEF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool ProxySecret::IsEnciphered(std::string_view stored) {
    if (stored.size() != kMark.size() + 2 * kCipherBytes || stored.substr(0, kMark.size()) != kMark)
        return false;
    for (char c : stored.substr(kMark.size()))
        if (HexDigit(c) < 0) return false;
    return true;
}

std::optional<std::string> ProxySecret::Encipher(std::string_view password) const {
    if (password.empty()) return std::string();
    std::string plain(gbk::CutBytes(password, kPasswordBytes));
    plain.resize(kPlainBytes, '\0');
    std::string cipher(kCipherBytes, '\0');
    auto* out = reinterpret_cast<std::uint8_t*>(cipher.data());
    if (getrandom(out, kBlock, 0) != static_cast<ssize_t>(kBlock)) return std::nullopt;
    for (std::size_t at = 0; at < kPlainBytes; at += kBlock) {
        std::uint8_t block[kBlock];
        for (std::size_t i = 0; i < kBlock; ++i)
            block[i] = static_cast<std::uint8_t>(plain[at + i]) ^ out[at + i];
        m_cipher.EncryptBlock(block, out + at + kBlock);
    }
    std::string stored(kMark);
    for (unsigned char c : cipher) {
        stored += kHex[c >> 4];
        stored += kHex[c & 0x0F];
    }
    return stored;
}

std::optional<std::string> ProxySecret::Decipher(std::string_view stored) const {
    if (!IsEnciphered(stored)) return gbk::Cut(stored, kPasswordBytes);
    std::string cipher;
    const std::string_view hex = stored.substr(kMark.size());
    for (std::size_t i = 0; i < hex.size(); i += 2)
        cipher += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
    const auto* in = reinterpret_cast<const std::uint8_t*>(cipher.data());
    std::string plain(kPlainBytes, '\0');
    for (std::size_t at = 0; at < kPlainBytes; at += kBlock) {
        std::uint8_t block[kBlock];
        m_cipher.DecryptBlock(in + at + kBlock, block);
        for (std::size_t i = 0; i < kBlock; ++i)
            plain[at + i] = static_cast<char>(block[i] ^ in[at + i]);
    }
    const std::size_t end = plain.find('\0');
    // A password padded with anything but zero bytes was enciphered under another key.
    if (end == std::string::npos || end > kPasswordBytes ||
        plain.find_first_not_of('\0', end) != std::string::npos)
        return std::nullopt;
    plain.resize(end);
    return plain;
}

}  // namespace mervane
