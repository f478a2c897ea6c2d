#pragma once

#include <string>

#include "channels/channel_calls.h"

namespace mervane {

// The message a failed SMS submission shows: each channel's own table of the provider's codes
// (GBK). Channels 3, 4, 5, 8 and 10 add the provider's text after a line break when it gave one.
std::string SmsFailureMessage(int channel, const CallResult& result);

}  // namespace mervane
