/*
 * Writes BIFF records little-endian into an in-memory string. Begin reserves a four-byte header
 * with a zero length, the U8/U16/U32/Raw writers append data, and End back-fills the length. Only
 * one record can be open at a time, because one start position is kept. PatchU32 rewrites an
 * already written 32-bit value, such as a sheet offset.
 */
#include "sheets/biff_stream.h"

namespace mervane {

void BiffStream::Begin(std::uint16_t type) {
    m_recordStart = m_bytes.size();
    U16(type);
    U16(0);
}

void BiffStream::End() {
    const std::size_t length = RecordUsed();
    // Example: 300 data bytes (0x012C) store 0x2C then 0x01 in the header's length field.
    m_bytes[m_recordStart + 2] = static_cast<char>(length & 0xFF);
    m_bytes[m_recordStart + 3] = static_cast<char>(length >> 8);
}

void BiffStream::U16(std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    m_bytes.append(bytes, 2);
}

void BiffStream::U32(std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    m_bytes.append(bytes, 4);
}

void BiffStream::PatchU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace mervane
