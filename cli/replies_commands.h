#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "replies": one reply poll of the user's channels, each reply stored as a received record.
CommandFamily RepliesFamily();

}  // namespace mervane::cli
