#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/sandbox_types.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace mervane::sandbox {

// The stand-in for the providers: listeners on 127.0.0.1, the routes of every provider, and
// the state behind them (accounts, balances, journal, queued replies and reports, faults).
// httplib serves on its own threads; every piece of shared state is guarded by m_mutex.
class SandboxServer {
public:
    // A listener that could not bind, with the servers it was meant to carry.
    struct BindFailure {
        int port = 0;
        std::vector<std::string> servers;  // "provider/server"
    };

    enum class Outcome { Accepted, NoAccount, NoBalance };

    SandboxServer();
    ~SandboxServer();
    SandboxServer(const SandboxServer&) = delete;
    SandboxServer& operator=(const SandboxServer&) = delete;

    // Set-up, before Start.
    void AddRoute(Route route);
    // The port of one server of a provider; 0 (the default) takes any free port. Servers given
    // the same non-zero port share one listener and are told apart by their paths.
    void SetPort(const std::string& provider, const std::string& server, int port);
    // The port set for a server (0 when none was set).
    int RequestedPort(const std::string& provider, const std::string& server) const;
    // Servers that are not started at all (e.g. pointed at a real provider).
    void Disable(const std::string& provider, const std::string& server);
    bool Disabled(const std::string& provider, const std::string& server) const;
    // One line per request goes here (the program prints it to stderr).
    void SetLogger(std::function<void(const std::string&)> logger);
    // Every accepted submission is also appended to this file (GBK, tab-separated, CR LF).
    void SetJournalFile(std::filesystem::path path);
    // Provider-specific settings such as the application key a provider expects.
    void SetSetting(const std::string& provider, const std::string& key, std::string value);
    std::string Setting(const std::string& provider, const std::string& key) const;

    // Binds every listener and serves. False when a listener failed to bind; the others serve
    // and Failures() names the ports that did not.
    bool Start();
    // Stops the listeners and joins their threads; waits in progress are cut short.
    void Stop();
    bool Running() const { return m_running; }
    std::vector<BindFailure> Failures() const;
    // The port a provider's server listens on; 0 when it does not listen.
    int Port(const std::string& provider, const std::string& server) const;
    // "provider/server" of every server the routes name, in order of first appearance.
    std::vector<std::pair<std::string, std::string>> Servers() const;
    // The text of a program folder's Parameter/providers.ini that points every server of a
    // started sandbox at its port on 127.0.0.1.
    std::string ProvidersIni() const;

    // Accounts and balances.
    void AddAccount(const std::string& provider, Account account);
    std::optional<Account> FindAccount(const std::string& provider, const std::string& name) const;
    // -1 for an unknown account.
    std::int64_t Balance(const std::string& provider, const std::string& name) const;

    // Draws one message per number from the account and journals the submission; nothing
    // changes unless it is accepted. Fills messageId (when empty) and receivedAt.
    Outcome Accept(Submission& submission);
    // A fresh decimal message id.
    std::string NextId();
    std::vector<Submission> Journal() const;
    void ClearJournal();

    // Replies and reports wait until a poll of their provider takes them (each only once).
    void AddReply(const std::string& provider, Reply reply);
    std::vector<Reply> TakeReplies(const std::string& provider, const std::string& account,
                                   std::size_t max);
    void AddReport(const std::string& provider, Report report);
    std::vector<Report> TakeReports(const std::string& provider, const std::string& account,
                                    std::size_t max);
    std::size_t PendingReplies(const std::string& provider) const;
    std::size_t PendingReports(const std::string& provider) const;

    // Setting a fault starts its counts afresh: the submissions `after` waits for and the
    // requests of the current second that `rate` allows.
    void SetFault(const std::string& provider, Fault fault);
    void ClearFault(const std::string& provider);
    void ClearFaults();
    // The fault as it was set (whether or not `after` lets it act yet).
    Fault FaultFor(const std::string& provider) const;

private:
    struct Listener;
    using ServerKey = std::pair<std::string, std::string>;

    // A provider's fault with the counts behind `after` and `rate`.
    struct FaultState {
        Fault fault;
        std::uint64_t acceptedBefore = 0;  // the provider's accepted submissions when it was set
        std::deque<std::int64_t> served;   // steady-clock ms of the requests of the last second
    };

    void Serve(std::size_t listener, const httplib::Request& request, httplib::Response& response);
    // Whether the provider's rate limit lets one more request through now; counts it if so.
    bool WithinRate(const std::string& provider);
    // The fault a request of the provider meets now: none while `after` still waits.
    Fault FaultInEffect(const std::string& provider) const;
    void Log(const std::string& line) const;
    // Sleeps up to ms unless Stop comes first.
    void Wait(int ms);

    mutable std::mutex m_mutex;
    std::vector<Route> m_routes;
    std::map<ServerKey, int> m_ports;
    std::vector<ServerKey> m_disabled;
    std::vector<std::unique_ptr<Listener>> m_listeners;
    std::vector<BindFailure> m_failures;
    std::function<void(const std::string&)> m_logger;
    std::filesystem::path m_journalFile;
    std::map<std::pair<std::string, std::string>, std::string> m_settings;
    std::map<std::string, std::map<std::string, Account>> m_accounts;
    std::vector<Submission> m_journal;
    std::map<std::string, std::vector<Reply>> m_replies;
    std::map<std::string, std::vector<Report>> m_reports;
    std::map<std::string, FaultState> m_faults;
    std::map<std::string, std::uint64_t> m_accepted;  // submissions accepted per provider
    std::uint64_t m_nextId = 1;
    std::atomic<bool> m_running{false};

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

}  // namespace mervane::sandbox
