#include "shell/channel_account.h"

#include <cstdio>

namespace mervane {

namespace {

// Channels whose extra field follows the prefix up to the next '-': for both kinds, or for
// SMS only (as an MMS account such a name falls back to channel 0).
bool ExtraFieldBothKinds(int channel) { return channel == 1 || channel == 5 || channel == 6; }
bool ExtraFieldSmsOnly(int channel) {
    return channel == 7 || channel == 8 || channel == 9 || channel == 10 || channel == 13 ||
           channel == 14;
}

}  // namespace

ChannelAccount ParseChannelAccount(const std::string& name, AccountKind kind) {
    ChannelAccount account;
    std::string rest = name;
    for (int n = 1; n <= 15; ++n) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "C%02d-", n);
        if (rest.compare(0, 4, prefix) == 0) {
            account.channel = n - 1;
            rest.erase(0, 4);
            break;
        }
    }
    // Channel 11 is taken as it stands, prefix and all.
    if (account.channel == 11) {
        account.bareName = name;
        return account;
    }
    if (const std::size_t slash = rest.rfind('\\'); slash != std::string::npos) rest.erase(slash);

    const int channel = account.channel;
    const bool sms = kind == AccountKind::Sms;
    if (ExtraFieldBothKinds(channel) || ExtraFieldSmsOnly(channel)) {
        const std::size_t dash = rest.find('-');
        if (dash != std::string::npos) {
            if (!sms && ExtraFieldSmsOnly(channel)) {
                account.channel = 0;
            } else {
                account.extraField = rest.substr(0, dash);
                rest.erase(0, dash + 1);
            }
        }
    } else if (channel == 3 && !rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close != std::string::npos) {
            if (sms) {
                account.extraField = rest.substr(1, close - 1);
                // The brackets and the one character after them.
                rest.erase(0, close + 2 <= rest.size() ? close + 2 : rest.size());
            } else {
                account.channel = 0;
            }
        }
    }
    account.bareName = rest;
    return account;
}

}  // namespace mervane
