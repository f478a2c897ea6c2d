#pragma once

#include <string>

#include "channels/channel_calls.h"

namespace mervane {

// The texts an MMS send shows for an adapter's result: the code tables of the two SOAP
// platforms (channels 0 and 1) and the adapter's own error text for the HTTP platforms.
class MmsCodeMessages {
public:
    // A send to a list that no batch got through.
    static std::string ListFailure(int channel, const CallResult& result);
    // One personalised row that failed; empty where the platform's code has no text (an
    // unknown code on channel 0).
    static std::string RowFailure(int channel, const CallResult& result);
    // Batches went out before the failing one.
    static std::string PartlySubmitted(std::size_t submitted, int code);
    // Channel 5: deliveries went out before the failing one.
    static std::string PartlyDelivered(std::size_t delivered);
};

}  // namespace mervane
