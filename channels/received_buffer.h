#pragma once

#include <limits>
#include <string>
#include <vector>

namespace mervane {

// One received message (reply, MO) as the reply poll stores it.
struct ReceivedMessage {
    std::string mobile;   // sender's number
    std::string content;  // message text, GBK
    std::string time;     // 14 digits YYYYMMDDHHMMSS
    std::string destId;   // number, service code or task id the reply was addressed to
};

// The received-message buffer that one reply poll fills (g_nRecvCount with its parallel
// arrays). The poller clears it, every channel that fetches replies appends after the current
// count, and appending stops at the capacity. An entry an adapter rejects (a receive time that
// does not parse, say) is simply never appended, so it takes no slot.
class ReceivedBuffer {
public:
    static constexpr int kCapacity = 1000;

    ReceivedBuffer();
    // messaging (receive): a buffer of another capacity. The reply poll fetches into a larger
    // one and stores kCapacity replies per poll, keeping the rest for the next poll instead of
    // losing what a provider has already handed out.
    explicit ReceivedBuffer(int capacity);

    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    int Capacity() const { return m_capacity; }
    bool Full() const { return Count() >= m_capacity; }

    // Stores the message at index Count() unless the count has reached limit (the capacity, or
    // a lower limit such as the SDK callback's 999). Returns false when nothing was stored.
    bool Append(ReceivedMessage message, int limit = std::numeric_limits<int>::max());

    // 0 <= index < Count().
    const ReceivedMessage& At(int index) const { return m_entries.at(index); }
    const std::vector<ReceivedMessage>& Entries() const { return m_entries; }

private:
    int m_capacity = kCapacity;
    std::vector<ReceivedMessage> m_entries;
};

}  // namespace mervane
