#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "records": the send and received-message records, listed, shown and exported.
CommandFamily RecordsFamily();

}  // namespace mervane::cli
