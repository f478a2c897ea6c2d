#include "channels/received_buffer.h"

#include <algorithm>
#include <utility>

namespace mervane {

ReceivedBuffer::ReceivedBuffer() { m_entries.reserve(kCapacity); }

bool ReceivedBuffer::Append(ReceivedMessage message, int limit) {
    if (Count() >= std::min(limit, kCapacity)) return false;
    m_entries.push_back(std::move(message));
    return true;
}

}  // namespace mervane
