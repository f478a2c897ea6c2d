/*
 * Holds received messages in arrival order and refuses any append once the count reaches the
 * capacity or a lower per-call limit.
 */
#include "channels/received_buffer.h"

#include <algorithm>
#include <utility>

namespace mervane {

// Applies the default capacity of kCapacity.
ReceivedBuffer::ReceivedBuffer() : ReceivedBuffer(kCapacity) {}

// A negative capacity is clamped to 0. Memory is reserved only up to kCapacity, so a very large
// buffer grows on demand.
ReceivedBuffer::ReceivedBuffer(int capacity) : m_capacity(std::max(capacity, 0)) {
    m_entries.reserve(static_cast<std::size_t>(std::min(m_capacity, kCapacity)));
}

bool ReceivedBuffer::Append(ReceivedMessage message, int limit) {
    // The effective bound is the smaller of limit and the capacity, so a limit can only lower the
    // cap.
    if (Count() >= std::min(limit, m_capacity)) return false;
    m_entries.push_back(std::move(message));
    return true;
}

}  // namespace mervane
