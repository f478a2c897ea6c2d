#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "send": an SMS to a list through the user's account, with its journal; the state of a send
// and resuming the numbers a failed or interrupted send never sent.
CommandFamily SendFamily();

}  // namespace mervane::cli
