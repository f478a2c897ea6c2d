#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "channels/adapter_account.h"

namespace mervane {

class ESAPI_Proxy;
class ProviderSettings;

// One balance query of an account through the adapter of its channel, made from the
// settings (so it follows their proxy and time-outs). No retry: that is the caller's rule.
namespace channel_balance {

// SMS channels 1-10 and 12-14: the messages left; nullopt when the query failed or the
// channel has no adapter for it here (0 goes through Sdk, 11 has none).
std::optional<std::int64_t> Sms(int channel, const AdapterAccount& account,
                                const ProviderSettings& settings);

// MMS channels 0 (sendType 1 gateway, 2 point card), 1, 2, 4, 5 and 6; nullopt as above.
// Channel 1 asks the platform's SMS service, which keeps the balance of both kinds.
std::optional<std::int64_t> Mms(int channel, int sendType, const AdapterAccount& account,
                                const ProviderSettings& settings);

// SMS channel 0: the library answers amounts, counted here in messages. code is the
// library's code of the call that failed (1 when none did); count is empty after a failed
// call or a price of 0.
struct SdkAnswer {
    int code = 1;
    std::optional<std::int64_t> count;
};
SdkAnswer Sdk(ESAPI_Proxy& sdk, const std::string& serial);

}  // namespace channel_balance

}  // namespace mervane
