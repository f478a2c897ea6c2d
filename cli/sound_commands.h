#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "sound": the playing length of a sound file, as a frame records it.
CommandFamily SoundFamily();

}  // namespace mervane::cli
