#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "book": the address book: groups, cards, import and export, backup and restore, name lookup.
CommandFamily BookFamily();

}  // namespace mervane::cli
