#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "send": SMS and MMS, plain or personalised, through the user's accounts with their journals;
// the state of a send, and resuming the numbers a failed or interrupted send never sent.
CommandFamily SendFamily();

}  // namespace mervane::cli
