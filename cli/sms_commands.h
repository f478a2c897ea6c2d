#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "sms": counting an SMS text and compiling a personalised SMS from a spreadsheet.
CommandFamily SmsFamily();

}  // namespace mervane::cli
