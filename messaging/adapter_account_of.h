#pragma once

#include <string>

#include "channels/adapter_account.h"
#include "shell/config_store.h"

namespace mervane {

// The adapter account of a bare account name: the Imobile platform's ids come from the
// settings, and an extra field "corporation id,product id" overrides them.
AdapterAccount AdapterAccountOf(const StartSettings& settings, const std::string& bareName,
                                const std::string& password, const std::string& extraField);

}  // namespace mervane
