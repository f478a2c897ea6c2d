#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "channels/provider_settings.h"
#include "cli/command_family.h"
#include "cli/command_line.h"

namespace mervane::cli {

// Exit statuses of the probe.
inline constexpr int kExitSucceeded = kExitDone;
inline constexpr int kExitFailed = kExitRefused;  // the channel answered with a failure
inline constexpr int kExitUnavailable = kExitUsage;  // bad arguments, or nothing to call for them

// What one probe printed: "key: value" lines (UTF-8) and the exit status.
struct ProbeResult {
    std::vector<std::pair<std::string, std::string>> lines;
    int exitCode = kExitFailed;

    // Values are kept as printed: escaped as every value of the command line is.
    void Add(std::string key, const std::string& value) {
        lines.emplace_back(std::move(key), EscapeValue(value));
    }
    // A value already escaped field by field (tab-separated fields).
    void AddEscaped(std::string key, std::string line) {
        lines.emplace_back(std::move(key), std::move(line));
    }
};

// One adapter wired to a column of the channel table. An empty operation is one the adapter
// does not offer; the functions return whether the call succeeded by the channel's own rule.
struct ChannelAdapterEntry {
    using Operation =
        std::function<bool(const ChannelRequest&, const ProviderSettings&, ProbeResult&)>;
    int channel = 0;
    ChannelKind kind = ChannelKind::Sms;
    const char* adapter = "";
    Operation balance;
    Operation sendSms;
    Operation sendMms;
    Operation replies;
    Operation reports;
};

// The adapters this build can call, one entry per channel and kind.
const std::vector<ChannelAdapterEntry>& ChannelAdapters();
// The adapter class the channel table names for a channel and kind; empty for none.
std::string AdapterNameFor(int channel, ChannelKind kind);

// Calls the adapter for the request with the settings of providers.ini.
ProbeResult RunChannelProbe(const ChannelRequest& request, const ProviderSettings& settings);

}  // namespace mervane::cli
