#pragma once

#include <string>

#include "channels/proxy_settings.h"

namespace mervane {

// What the account settings ask of the channel adapters: the proxy for the adapters of a
// channel and the operations of the SDK channel (SMS channel 0).
class AccountChannels {
public:
    virtual ~AccountChannels() = default;

    // Hands the proxy (an empty address: none) to the adapters that serve the channel for SMS
    // or for MMS; true when they took it.
    virtual bool ApplySmsProxy(int channel, const ProxySettings& proxy) = 0;
    virtual bool ApplyMmsProxy(int channel, const ProxySettings& proxy) = 0;
    // The SDK library's codes: 1 success, -1 no library, anything else its error.
    virtual int RegistryTransfer(const std::string& serial, const std::string& mobiles) = 0;
    virtual int CancelTransfer(const std::string& serial) = 0;
    virtual int SetKey(const std::string& key) = 0;
    // The message of an SDK code.
    virtual std::string SdkErrorText(int code) const = 0;
};

}  // namespace mervane
