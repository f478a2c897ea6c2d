#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "reports": the delivery status reports of the SMS provider that keeps them, into a workbook.
CommandFamily ReportsFamily();

}  // namespace mervane::cli
