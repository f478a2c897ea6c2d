#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "numbers": the clean-up report of a list of mobile numbers before a send.
CommandFamily NumbersFamily();

}  // namespace mervane::cli
