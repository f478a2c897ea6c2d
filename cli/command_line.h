#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command_family.h"

namespace mervane::cli {

enum class ChannelOperation { Balance, SendSms, SendMms, Replies, Reports };
enum class ChannelKind { Sms, Mms };

// One "channel" command as the operator typed it. Texts are still UTF-8 here; the probe turns
// them into GBK for the adapters.
struct ChannelRequest {
    std::optional<std::string> home;
    ChannelOperation operation = ChannelOperation::Balance;
    int channel = -1;
    ChannelKind kind = ChannelKind::Sms;
    std::string account;
    std::string password;
    std::string extra;
    std::string to;
    std::string text;
    std::string document;
    std::string time;
    std::string ext;
    int sendType = 1;
};

// Either a request or the one-line reason the arguments were refused.
struct ParsedCommandLine {
    std::optional<ChannelRequest> request;
    std::string error;
};

// The request of one "channel" command whose options the dispatcher has already checked
// against the family's table (required options present, none unknown).
ParsedCommandLine ChannelRequestFrom(ChannelOperation operation, const Invocation& invocation);

}  // namespace mervane::cli
