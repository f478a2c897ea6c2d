#include "sheets/biff_sst_check.h"

#include <cstdint>
#include <vector>

namespace mervane {

namespace {

constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;

std::uint32_t Le(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The SST's data as its records split it.
class Records {
public:
    explicit Records(std::vector<std::string_view> records) : m_records(std::move(records)) {}

    std::size_t Left() const {
        return m_index < m_records.size() ? m_records[m_index].size() - m_at : 0;
    }
    bool AtRecordEnd() const { return Left() == 0; }
    // Moves to the start of the next record; false when there is none.
    bool NextRecord() {
        if (m_index >= m_records.size()) return false;
        ++m_index;
        m_at = 0;
        return m_index < m_records.size();
    }
    // Reads size bytes that must stand in the current record.
    bool Read(int size, std::uint32_t& value) {
        if (Left() < static_cast<std::size_t>(size)) return false;
        value = Le(m_records[m_index], m_at, size);
        m_at += size;
        return true;
    }
    // Skips bytes that may run over into further records (rich-text runs, phonetic data).
    bool Skip(std::size_t bytes) {
        while (bytes > 0) {
            if (AtRecordEnd() && !NextRecord()) return false;
            std::size_t n = std::min(bytes, Left());
            m_at += n;
            bytes -= n;
        }
        return true;
    }
    // Skips the characters of a string: a record boundary inside them is followed by a new
    // option flags byte saying how wide the rest is.
    bool SkipChars(std::size_t chars, bool wide) {
        while (chars > 0) {
            std::size_t size = wide ? 2 : 1;
            if (Left() < size) {
                std::uint32_t flags = 0;
                if (Left() != 0 || !NextRecord() || !Read(1, flags)) return false;
                wide = flags & 1;
                continue;
            }
            std::size_t n = std::min(chars, Left() / size);
            m_at += n * size;
            chars -= n;
        }
        return true;
    }

private:
    std::vector<std::string_view> m_records;
    std::size_t m_index = 0;
    std::size_t m_at = 0;
};

}  // namespace

bool BiffSstIsSound(std::string_view stream) {
    std::vector<std::string_view> records;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        const std::uint32_t type = Le(stream, at, 2), length = Le(stream, at + 2, 2);
        if (at + 4 + length > stream.size()) break;
        std::string_view data = stream.substr(at + 4, length);
        if (type == kSst && records.empty())
            records.push_back(data);
        else if (type == kContinue && !records.empty())
            records.push_back(data);
        else if (!records.empty())
            break;
        at += 4 + length;
    }
    if (records.empty()) return true;

    Records sst(std::move(records));
    std::uint32_t total = 0, unique = 0;
    if (!sst.Read(4, total) || !sst.Read(4, unique)) return false;
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A string's header never splits; a string may start at the top of the next record.
        if (sst.AtRecordEnd() && !sst.NextRecord()) return false;
        std::uint32_t chars = 0, flags = 0, runs = 0, phonetic = 0;
        if (!sst.Read(2, chars) || !sst.Read(1, flags)) return false;
        if ((flags & 0x08) && !sst.Read(2, runs)) return false;
        if ((flags & 0x04) && !sst.Read(4, phonetic)) return false;
        if (!sst.SkipChars(chars, flags & 1) || !sst.Skip(runs * std::size_t{4}) ||
            !sst.Skip(phonetic))
            return false;
    }
    return true;
}

}  // namespace mervane
