#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "mms": the stored MMS documents (list, show, delete) and send snapshots.
CommandFamily MmsFamily();

}  // namespace mervane::cli
