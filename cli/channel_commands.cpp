/*
 * Builds the "channel" command family, five commands that share the same required options and
 * differ only in the operation they carry and the tail of their usage text. Each command's check
 * lambda parses the invocation into a channel request and returns its error. Its run lambda parses
 * again, hands the request to the channel probe with the provider settings of the program folder,
 * and prints the probe's lines.
 */
#include "cli/channel_commands.h"

#include <ostream>

#include "channels/provider_settings.h"
#include "cli/channel_probe.h"
#include "cli/command_line.h"

namespace mervane::cli {

namespace {

int RunChannel(ChannelOperation operation, Invocation& invocation) {
    ParsedCommandLine parsed = ChannelRequestFrom(operation, invocation);
    // parsed.request is dereferenced without a test because the command's check has already parsed
    // this same invocation and refused it as a usage error if the request was missing.
    ProbeResult result =
        RunChannelProbe(*parsed.request, ProviderSettings::InProgramFolder(invocation.Home()));
    // The values were escaped when the probe added them, so each pair prints as exactly one line.
    for (const auto& [key, value] : result.lines) invocation.Out() << key << ": " << value << "\n";
    if (result.exitCode == kExitUnavailable) {
        // The reason is already on the error line of the output; say it on stderr as well so
        // scripts that only watch stderr see why nothing was called.
        invocation.Err() << "mervane-cli: " << result.lines.front().second << "\n";
    }
    return result.exitCode;
}

CommandSpec Command(const char* name, ChannelOperation operation, const char* usage) {
    CommandSpec spec;
    spec.name = name;
    // Every usage starts with the four required options and this command's tail is appended, e.g.
    // " [--extra E]" for balance.
    spec.usage = std::string("--channel N --kind sms|mms --account A --password P") + usage;
    // The first four options take a value and are required; the others take a value and are
    // optional by OptionSpec's defaults.
    spec.options = {{"--channel", true, true},  {"--kind", true, true}, {"--account", true, true},
                    {"--password", true, true}, {"--extra"},            {"--to"},
                    {"--text"},                 {"--document"},         {"--time"},
                    {"--ext"},                  {"--send-type"}};
    spec.check = [operation](const Invocation& invocation) {
        return ChannelRequestFrom(operation, invocation).error;
    };
    spec.run = [operation](Invocation& invocation) { return RunChannel(operation, invocation); };
    return spec;
}

}  // namespace

CommandFamily ChannelFamily() {
    return {"channel",
            "one provider adapter called directly",
            {Command("balance", ChannelOperation::Balance, " [--extra E]"),
             Command("send-sms", ChannelOperation::SendSms,
                     " --to N1,N2 --text T [--time YYYYMMDDhhmmss] [--ext E] [--send-type 1|2]"),
             Command("send-mms", ChannelOperation::SendMms,
                     " --to N1,N2 --document NAME [--time YYYYMMDDhhmmss] [--ext E]"),
             Command("replies", ChannelOperation::Replies, " [--extra E]"),
             Command("reports", ChannelOperation::Reports, " [--extra E]")}};
}

}  // namespace mervane::cli
