#include "shell/proxy_secret.h"

#include "common/gbk.h"

namespace mervane {

namespace {

constexpr std::string_view kMark = "DES3:";
constexpr std::size_t kCipherBytes = 32;  // every password fills the same room: its length stays hidden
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

std::string ProxySecret::Encipher(std::string_view password) const {
    if (password.empty()) return {};
    std::string block(gbk::CutBytes(password, kPasswordBytes));
    block.resize(kCipherBytes, '\0');
    const std::string cipher = m_cipher.Encrypt(block);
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
    std::string plain = m_cipher.Decrypt(cipher);
    const std::size_t end = plain.find('\0');
    // A password padded with anything but zero bytes was enciphered under another key.
    if (end == std::string::npos || plain.find_first_not_of('\0', end) != std::string::npos)
        return std::nullopt;
    plain.resize(end);
    return plain;
}

}  // namespace mervane
