#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "material": the MMS material library (groups, a group's materials, add, remove).
CommandFamily MaterialFamily();

}  // namespace mervane::cli
