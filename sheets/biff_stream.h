#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mervane {

// A BIFF8 record stream being written: each record is a 16-bit type, a 16-bit length and at most
// 8224 bytes of data, little-endian.
class BiffStream {
public:
    static constexpr std::size_t kMaxRecordData = 8224;

    // Starts a record; its length is filled in by End.
    void Begin(std::uint16_t type);
    // Closes the record begun last. The caller keeps its data within kMaxRecordData.
    void End();
    // Bytes of data in the open record so far.
    std::size_t RecordUsed() const { return m_bytes.size() - m_recordStart - 4; }

    void U8(std::uint8_t v) { m_bytes += static_cast<char>(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void Raw(std::string_view bytes) { m_bytes += bytes; }
    void PatchU32(std::size_t at, std::uint32_t v);

    // Position in the stream, for offsets other records point at.
    std::size_t Size() const { return m_bytes.size(); }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
    std::size_t m_recordStart = 0;
};

}  // namespace mervane
