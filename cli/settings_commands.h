#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "settings": the proxy through which the providers are reached and the forwarding of SMS
// replies, by the rules of the two dialogs of the system page.
CommandFamily SettingsFamily();

}  // namespace mervane::cli
