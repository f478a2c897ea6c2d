#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "channel": one provider adapter called directly (balances, sends, replies, reports).
CommandFamily ChannelFamily();

}  // namespace mervane::cli
