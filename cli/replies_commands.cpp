/*
 * Runs one reply poll for the user's SMS account and prints what came back. Poll reads the receive
 * setting from the Parameter store and refuses before any account is opened when receiving is off.
 * Otherwise it opens the account context, wraps it in a console host and hands that to
 * ReplyPoller. Each stored reply becomes a field row, followed by the counts; the two failure
 * counts turn a finished poll into an error.
 */
#include "cli/replies_commands.h"

#include "cli/account_context.h"
#include "cli/console_send_host.h"
#include "common/gbk.h"
#include "messaging/reply_poller.h"
#include "shell/config_store.h"

namespace mervane::cli {

namespace {

// "YYYY-MM-DD hh:mm:ss" as the 14 digits the command line prints.
std::string Digits(const std::string& time) {
    // Keeps only the digits, so separators of any kind drop out: "12:34:56" gives "123456".
    std::string digits;
    for (char c : time)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

int Poll(Invocation& invocation) {
    StartSettings settings;
    ConfigStore(invocation.Home() / "Parameter").ReadSmsSettings(settings);
    if (settings.permitRecvSms == 0)
        return invocation.Error(gbk::ToUtf8("接收短信已关闭，未询问任何平台。"));
    int exitCode = kExitDone;
    auto context = AccountContext::OpenForCommand(invocation, exitCode);
    if (!context) return exitCode;
    ConsoleSendHost host(invocation, *context);
    ReplyPoller poller(host);
    const ReplyPoller::Result result = poller.Poll();
    // result.channels is read at the same index as result.stored, the two being kept in step.
    for (std::size_t i = 0; i < result.stored.size(); ++i) {
        const Record& r = result.stored[i].record;
        invocation.PrintFields("reply", {Digits(r.time), gbk::ToUtf8(r.numbers),
                                         gbk::ToUtf8(r.names), std::to_string(result.channels[i]),
                                         gbk::ToUtf8(r.text)});
    }
    invocation.Print("stored", std::to_string(result.stored.size()));
    if (result.pending > 0) invocation.Print("pending", std::to_string(result.pending));
    for (const std::string& number : result.unsubscribed)
        invocation.Print("unsubscribed", gbk::ToUtf8(number));
    // Everything is printed before either failure returns. When both failures occur, the blacklist
    // failure is the one reported.
    if (result.unsubscribeFailed > 0)
        return invocation.Error(std::to_string(result.unsubscribeFailed) +
                                " unsubscribe replies could not be put on the blacklist");
    if (result.fetchesFailed > 0)
        return invocation.Error(std::to_string(result.fetchesFailed) + " of " +
                                std::to_string(result.fetches) + " fetches failed");
    return kExitDone;
}

}  // namespace

CommandFamily RepliesFamily() {
    CommandSpec poll;
    poll.name = "poll";
    poll.run = Poll;
    return {"replies", "the replies the providers hold, stored as received records", {poll}};
}

}  // namespace mervane::cli
