#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "recipients": number files read by the rules of the send pages' recipient lists.
CommandFamily RecipientsFamily();

}  // namespace mervane::cli
