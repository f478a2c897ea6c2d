#pragma once

#include <string>

namespace mervane {

enum class AccountKind { Sms, Mms };

// What an account name says: the channel that serves it (0-14), the bare name the provider
// knows, and the channel's extra field (the adapters' fourth account field) when it has one.
struct ChannelAccount {
    int channel = 0;
    std::string bareName;
    std::string extraField;
};

// Reads the prefix "C01-" to "C15-" (channel n - 1) of an account name, drops everything from
// its last backslash on, and takes the extra field of the channels that carry one.
ChannelAccount ParseChannelAccount(const std::string& name, AccountKind kind);

}  // namespace mervane
