// mervane-sandbox: serves every provider on 127.0.0.1 at the ports Parameter/providers.ini
// names, with one demo account per provider, until SIGINT or SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include "sandbox/control_routes.h"
#include "sandbox/eucp_provider.h"
#include "sandbox/soap_services.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/provider_settings.h"
#include "sandbox/sandbox_server.h"

namespace {

using mervane::sandbox::SandboxServer;

// Command-line settings. An empty home means the folder of the running executable; portBase goes
// unchanged to every providers.ini reader; a negative controlPort leaves the control routes out.
struct Options {
    std::filesystem::path home;
    int portBase = 0;
    std::string account = "demo";
    std::string password = "demo";
    long long balance = 100000;
    std::filesystem::path journal;
    // 0 would still add the control routes, on any free port, since SetPort treats 0 as "take any
    // free port".
    int controlPort = -1;  // off
};

void Usage() {
    std::cerr << "usage: mervane-sandbox [--home DIR] [--port-base N] [--account NAME] "
                 "[--password PW] [--balance N] [--journal FILE] [--control-port N]\n";
}

// Every option takes a value, so they are read in flag/value pairs. Asking for help, a trailing
// flag without its value, an unknown flag or an unreadable number all return false, which main
// answers with the usage text and exit status 2.
bool ParseArgs(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return false;
        // Checked before argv[++i] so the value is never read past argc.
        if (i + 1 >= argc) {
            std::cerr << "mervane-sandbox: " << arg << " needs a value\n";
            return false;
        }
        std::string value = argv[++i];
        // stoi and stoll read a leading number and ignore what follows, so "8080x" gives 8080;
        // only text with no leading number, or one out of range, throws.
        try {
            if (arg == "--home") {
                options.home = value;
            } else if (arg == "--port-base") {
                options.portBase = std::stoi(value);
            } else if (arg == "--account") {
                options.account = value;
            } else if (arg == "--password") {
                options.password = value;
            } else if (arg == "--balance") {
                options.balance = std::stoll(value);
            } else if (arg == "--control-port") {
                options.controlPort = std::stoi(value);
            } else if (arg == "--journal") {
                options.journal = value;
            } else {
                std::cerr << "mervane-sandbox: unknown option " << arg << "\n";
                return false;
            }
        } catch (const std::exception&) {
            std::cerr << "mervane-sandbox: bad number for " << arg << ": " << value << "\n";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArgs(argc, argv, options)) {
        Usage();
        return 2;
    }
    // read_symlink leaves an empty path when it fails, so home stays empty and
    // Parameter/providers.ini is looked up relative to the current directory.
    if (options.home.empty()) {
        std::error_code error;
        options.home = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    }

    SandboxServer sandbox;
    mervane::sandbox::AddHttpSmsProviders(sandbox);
    // With a control port given, its routes go in before the providers.ini settings are applied,
    // like every other server's routes.
    if (options.controlPort >= 0) {
        mervane::sandbox::AddControlRoutes(sandbox);
        sandbox.SetPort(mervane::sandbox::kControlProvider, mervane::sandbox::kControlServer,
                        options.controlPort);
    }
    // Accepted submissions come back as delivered, so the report screens have something to show.
    sandbox.SetSetting("CQijitongxunhttpSMS", "AutoReports", "1");
    // Each of these calls returns notes about the providers.ini it read, printed as they come.
    for (const auto& note : mervane::sandbox::ApplyProviderSettings(
             sandbox, options.home / "Parameter" / "providers.ini", options.portBase)) {
        std::cerr << "mervane-sandbox: " << note << "\n";
    }
    // The remaining providers take the demo account, password and balance as arguments; the HTTP
    // SMS providers get theirs in the loop below.
    for (const auto& note : mervane::sandbox::AddEucpForProgram(
             sandbox, options.home / "Parameter" / "providers.ini", options.portBase,
             options.account, options.password, options.balance)) {
        std::cerr << "mervane-sandbox: " << note << "\n";
    }
    for (const auto& note : mervane::sandbox::AddSoapServicesForProgram(
             sandbox, options.home / "Parameter" / "providers.ini", options.portBase,
             options.account, options.password, options.balance)) {
        std::cerr << "mervane-sandbox: " << note << "\n";
    }
    for (const auto& note : mervane::sandbox::AddHttpMmsForProgram(
             sandbox, options.home / "Parameter" / "providers.ini", options.portBase,
             options.account, options.password, options.balance)) {
        std::cerr << "mervane-sandbox: " << note << "\n";
    }
    for (const auto& provider : mervane::sandbox::HttpSmsProviders()) {
        sandbox.AddAccount(provider, {options.account, options.password, "", options.balance});
    }
    if (!options.journal.empty()) sandbox.SetJournalFile(options.journal);
    // Static so the capture-free logger can reach it; serving threads log concurrently, and the
    // lock keeps each line whole.
    static std::mutex logMutex;
    sandbox.SetLogger([](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << "\n";
    });

    // The serving threads inherit the blocked signals; only sigwait below sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before Start creates any serving thread, so no thread receives SIGINT or SIGTERM by
    // default action; they stay pending until sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    sandbox.Start();
    // A failed bind does not stop the others; each failing port is reported with the servers it
    // was meant to carry.
    for (const auto& failure : sandbox.Failures()) {
        std::string servers;
        for (const auto& s : failure.servers) servers += (servers.empty() ? "" : ", ") + s;
        std::cerr << "mervane-sandbox: cannot listen on 127.0.0.1:" << failure.port << " ("
                  << servers << ")" << (failure.port < 1024 ? ", a port below 1024 needs root" : "")
                  << "\n";
    }
    int serving = 0;
    for (const auto& [provider, server] : sandbox.Servers()) {
        int port = sandbox.Port(provider, server);
        // Port is 0 for servers that are disabled or whose listener failed to bind.
        if (port == 0) continue;
        ++serving;
        std::cerr << "mervane-sandbox: " << provider << "/" << server << " on 127.0.0.1:" << port
                  << "\n";
    }
    if (serving == 0) {
        std::cerr << "mervane-sandbox: nothing to serve\n";
        return 1;
    }
    int received = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives; the listeners keep serving
    // meanwhile.
    sigwait(&signals, &received);
    std::cerr << "mervane-sandbox: stopping\n";
    // Stop joins every serving thread before main returns.
    sandbox.Stop();
    return 0;
}
