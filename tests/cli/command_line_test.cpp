/*
 * Covers how the command line is read and dispatched: ChannelRequestFrom turning an Invocation's
 * options into a ChannelRequest, the single error line and status 2 of RunCommandLine for bad
 * arguments, the --help listing built from Families(), and RunCommand refusing a file-changing
 * command while the desktop client's instance lock is held. For bad arguments, errors go to the
 * error stream prefixed with the program name, and the output stream stays empty.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "cli/channel_probe.h"
#include "cli/command_family.h"
#include "shell/instance_lock.h"

namespace mervane::cli {
namespace {

// A complete valid SMS request on channel 8, so each case adds only the argument it tests.
std::vector<std::string> Base(const char* operation) {
    return {"channel", operation,   "--channel", "8",          "--kind",
            "sms",     "--account", "a",         "--password", "p"};
}

TEST(CommandLineTest, ReadsEveryOption) {
    std::ostringstream out, err;
    Invocation invocation("/tmp/h", out, err);
    // The "+86" number and the non-ASCII text are accepted as they are when parsed; they are only
    // copied into the request.
    const std::pair<const char*, const char*> options[] = {
        {"--channel", "8"},  {"--kind", "sms"},         {"--account", "a"},
        {"--password", "p"}, {"--extra", "svc"},         {"--to", "138,+8613900"},
        {"--text", "你好"},  {"--time", "20261213120000"}, {"--ext", "01"},
        {"--send-type", "2"}};
    for (const auto& [option, value] : options) invocation.AddOption(option, value);
    ParsedCommandLine parsed = ChannelRequestFrom(ChannelOperation::SendSms, invocation);
    ASSERT_TRUE(parsed.request) << parsed.error;
    const ChannelRequest& r = *parsed.request;
    EXPECT_EQ(r.operation, ChannelOperation::SendSms);
    EXPECT_EQ(r.channel, 8);
    EXPECT_EQ(r.kind, ChannelKind::Sms);
    EXPECT_EQ(r.home.value_or(""), "/tmp/h");
    EXPECT_EQ(r.account, "a");
    EXPECT_EQ(r.password, "p");
    EXPECT_EQ(r.extra, "svc");
    EXPECT_EQ(r.to, "138,+8613900");
    EXPECT_EQ(r.text, "你好");
    EXPECT_EQ(r.time, "20261213120000");
    EXPECT_EQ(r.ext, "01");
    // The option value "2" is read into an integer field.
    EXPECT_EQ(r.sendType, 2);
}

// Each case: the arguments after the operation's base line, and the error it must give.
TEST(CommandLineTest, BadArgumentsGiveOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Arguments go after the base line, so repeating one it already holds, such as --account,
    // gives "given twice".
    auto with = [](const char* operation, std::vector<std::string> more) {
        auto args = Base(operation);
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The first five cases omit the base and test global options and the command word; the rest
    // fail one check each on an otherwise valid request.
    const Case cases[] = {
        {{"--home"}, "missing value for --home"},
        {{"--home", "", "channel"}, "--home must name a folder"},
        {{"--verbose", "1", "channel"}, "unknown option --verbose"},
        {{"launch", "balance"}, "unknown command launch"},
        {{"channel"}, "missing operation (balance, send-sms, send-mms, replies or reports)"},
        {with("balance", {"extra-word"}), "unexpected argument extra-word"},
        {with("drain", {}), "unknown operation drain"},
        {with("balance", {"--verbose", "1"}), "unknown option --verbose"},
        {with("balance", {"--extra"}), "missing value for --extra"},
        {with("balance", {"--account", "b"}), "--account given twice"},
        {{"channel", "balance", "--kind", "sms", "--account", "a", "--password", "p"},
         "missing --channel"},
        {{"channel", "balance", "--channel", "8", "--kind", "sms", "--account", "a"},
         "missing --password"},
        {{"channel", "balance", "--channel", "15", "--kind", "sms", "--account", "a", "--password",
          "p"},
         "--channel must be a number from 0 to 14"},
        {{"channel", "balance", "--channel", "-1", "--kind", "sms", "--account", "a", "--password",
          "p"},
         "--channel must be a number from 0 to 14"},
        {{"channel", "balance", "--channel", "8", "--kind", "fax", "--account", "a", "--password",
          "p"},
         "--kind must be sms or mms"},
        {with("send-sms", {"--text", "hi"}), "missing --to"},
        {with("send-sms", {"--to", "138"}), "missing --text"},
        {with("send-sms", {"--to", "138,,139", "--text", "hi"}),
         "--to must be mobile numbers separated by ','"},
        {with("send-sms", {"--to", "138", "--text", "hi", "--time", "2026121312"}),
         "--time must be 14 digits YYYYMMDDHHMMSS"},
        {with("send-sms", {"--to", "138", "--text", "hi", "--ext", "1a"}), "--ext must be digits"},
        {with("send-mms", {"--to", "138", "--document", "x"}), "send-mms needs --kind mms"},
        {with("balance", {"--send-type", "3"}), "--send-type must be 1 or 2"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(c.args, "/nonexistent", out, err), 2) << c.error;
        EXPECT_EQ(err.str(), std::string("mervane-cli: ") + c.error + "\n");
        // Usage errors write nothing to the output stream.
        EXPECT_EQ(out.str(), "");
    }
}

TEST(CommandLineTest, SendMmsNeedsADocument) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"channel", "send-mms", "--channel", "2", "--kind", "mms",
                              "--account", "a", "--password", "p", "--to", "138"},
                             "/nonexistent", out, err),
              2);
    // --to alone does not make a send-mms request complete.
    EXPECT_EQ(err.str(), "mervane-cli: missing --document\n");
}

TEST(CommandLineTest, HelpListsEveryFamilyAndAMissingFamilyNamesThem) {
    std::ostringstream out, err;
    // Help exits 0 and lists each command as two spaces, the family name, a space, and the command
    // name.
    EXPECT_EQ(RunCommandLine({"--help"}, "/nonexistent", out, err), 0);
    for (const CommandFamily& family : Families())
        for (const CommandSpec& command : family.commands)
            EXPECT_NE(out.str().find("  " + family.name + " " + command.name), std::string::npos)
                << command.name;
    std::ostringstream out2, err2;
    // With no arguments at all the status is 2 and the message names the expected families.
    EXPECT_EQ(RunCommandLine({}, "/nonexistent", out2, err2), 2);
    EXPECT_EQ(err2.str().rfind("mervane-cli: missing command (expected: channel", 0), 0u)
        << err2.str();
}

TEST(CommandLineTest, CommandsThatChangeFilesWaitForTheDesktopClientToClose) {
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("mervane_cli_lock_" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    // This test's own lock folder, so that no other test meets this lock; put back afterwards.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The earlier value is kept so that it can be restored at the end.
    const std::optional<std::string> previous =
        runtime ? std::optional<std::string>(runtime) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    int runs = 0;
    CommandSpec spec;
    spec.name = "touch";
    spec.changesFiles = true;
    // The comma operator counts the run, then returns kExitDone.
    spec.run = [&](Invocation&) { return ++runs, kExitDone; };
    std::ostringstream out, err;
    // This invocation is reused for every run below, so its output accumulates.
    Invocation invocation(home, out, err);
    {
        // The client's lock, as the desktop client holds it while it runs.
        InstanceLock client;
        ASSERT_TRUE(client.Acquire(kInstanceMutexName));
        // While the client holds the lock, RunCommand returns 1 and never calls run.
        EXPECT_EQ(RunCommand(spec, invocation), 1);
        EXPECT_EQ(out.str(), "error: the desktop client is running; close it first\n");
        EXPECT_EQ(runs, 0);
    }
    // The client's lock was released when its scope ended, so the command now runs.
    EXPECT_EQ(RunCommand(spec, invocation), 0);
    EXPECT_EQ(runs, 1);
    // Two such commands may run at once; the client cannot start beside either.
    spec.run = [&](Invocation& inner) {
        // Inside a file-changing command the client's lock cannot be taken, yet the nested
        // file-changing command below still runs.
        InstanceLock client;
        EXPECT_FALSE(client.Acquire(kInstanceMutexName));
        return RunCommand(CommandSpec{"inner", "", {}, 0, 0, true, {},
                                      [&](Invocation&) { return ++runs, kExitDone; }},
                          inner);
    };
    EXPECT_EQ(RunCommand(spec, invocation), 0);
    // Only the nested command counts, so one more run brings the total to 2.
    EXPECT_EQ(runs, 2);
    if (previous) ::setenv("XDG_RUNTIME_DIR", previous->c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace mervane::cli
