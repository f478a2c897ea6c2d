#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "phrases": the phrase library's groups and phrases.
CommandFamily PhrasesFamily();

}  // namespace mervane::cli
