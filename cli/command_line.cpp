/*
 * Checks the channel command's options and turns them into a ChannelRequest. It checks the
 * channel, the kind, the format of time, ext and send type, then whether the operation matches the
 * kind, then the numbers and the text or document that sends need. The first failed check is
 * returned as the error with no request, and success returns the request with an empty error.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace mervane::cli {

namespace {

bool AllDigits(std::string_view text) {
    // An empty text counts as not all digits, so an empty number is refused.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Numbers joined by ',' as the send workflow joins a batch; a leading '+' is allowed.
bool ValidNumbers(std::string_view text) {
    // Examples: "+8613800000000,139" passes, while "138,,139" and "138," fail on their empty
    // number.
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view number = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        // Only one leading '+' is dropped, and a lone "+" leaves an empty number, which fails.
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);
        if (!AllDigits(number)) return false;
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

ParsedCommandLine Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

ParsedCommandLine ChannelRequestFrom(ChannelOperation operation, const Invocation& invocation) {
    ChannelRequest request;
    request.operation = operation;
    request.home = invocation.Home().string();
    // Absent options give nullopt, so the optional ones fall back to "" through value_or below.
    auto take = [&](const char* name) -> std::optional<std::string> {
        if (!invocation.Has(name)) return std::nullopt;
        return invocation.Value(name);
    };

    // The four options dereferenced without a test are the ones declared required in the command's
    // option table.
    const std::string channel = *take("--channel");
    // The length test runs before stoi, so a long digit string cannot overflow it. "07" is taken
    // as 7, while "15" and "100" are refused.
    if (!AllDigits(channel) || channel.size() > 2 || std::stoi(channel) > 14)
        return Refuse("--channel must be a number from 0 to 14");
    request.channel = std::stoi(channel);

    const std::string kind = *take("--kind");
    if (kind == "sms") {
        request.kind = ChannelKind::Sms;
    } else if (kind == "mms") {
        request.kind = ChannelKind::Mms;
    } else {
        return Refuse("--kind must be sms or mms");
    }

    request.account = *take("--account");
    request.password = *take("--password");
    request.extra = take("--extra").value_or("");
    request.to = take("--to").value_or("");
    request.text = take("--text").value_or("");
    request.document = take("--document").value_or("");
    request.time = take("--time").value_or("");
    request.ext = take("--ext").value_or("");

    // An empty time means none was given; otherwise exactly 14 digits are required.
    if (!request.time.empty() && (request.time.size() != 14 || !AllDigits(request.time)))
        return Refuse("--time must be 14 digits YYYYMMDDHHMMSS");
    if (!request.ext.empty() && !AllDigits(request.ext)) return Refuse("--ext must be digits");
    // Without --send-type the request keeps its default send type.
    if (auto sendType = take("--send-type")) {
        if (*sendType != "1" && *sendType != "2") return Refuse("--send-type must be 1 or 2");
        request.sendType = *sendType == "1" ? 1 : 2;
    }

    const bool sends = request.operation == ChannelOperation::SendSms ||
                       request.operation == ChannelOperation::SendMms;
    // The operation must match the kind, so an SMS send never reaches an MMS entry or the other
    // way round.
    if (request.operation == ChannelOperation::SendSms && request.kind != ChannelKind::Sms)
        return Refuse("send-sms needs --kind sms");
    if (request.operation == ChannelOperation::SendMms && request.kind != ChannelKind::Mms)
        return Refuse("send-mms needs --kind mms");
    if (sends) {
        if (request.to.empty()) return Refuse("missing --to");
        if (!ValidNumbers(request.to))
            return Refuse("--to must be mobile numbers separated by ','");
    }
    if (request.operation == ChannelOperation::SendSms && request.text.empty())
        return Refuse("missing --text");
    if (request.operation == ChannelOperation::SendMms && request.document.empty())
        return Refuse("missing --document");
    return {std::move(request), ""};
}

}  // namespace mervane::cli
