#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "account": the logged-in user's provider accounts and extension numbers, by the rules of the
// system page. Passwords come from files and are never printed.
CommandFamily AccountFamily();

}  // namespace mervane::cli
