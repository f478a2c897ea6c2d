#include "sandbox/sandbox_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <thread>

#include "common/timestamp.h"

namespace mervane::sandbox {

namespace {

// Every listener binds this loopback address only.
constexpr const char* kHost = "127.0.0.1";

// Text that carries none of the markers any provider's answer is read for, with a byte
// sequence that is not valid UTF-8.
constexpr const char* kMalformed =
    "<html><head><title>Gateway</title></head><body>busy \xC3\x28 try later</body></html>";

// One journal line holds receivedAt, provider, server, account, the numbers joined by commas (e.g.
// {"139","138"} gives "139,138"), messageId and the text, separated by tabs and ended by CR LF.
std::string JournalLine(const Submission& s) {
    std::string numbers;
    for (const auto& n : s.numbers) {
        if (!numbers.empty()) numbers += ',';
        numbers += n;
    }
    std::string text;
    for (char c : s.text) {
        // Keep one submission on one line.
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else {
            text += c;
        }
    }
    return s.receivedAt + '\t' + s.provider + '\t' + s.server + '\t' + s.account + '\t' + numbers +
           '\t' + s.messageId + '\t' + text + "\r\n";
}

// A prefix route matches any path that starts with its path: "/sms" matches "/sms/send" and also
// "/smsx".
bool PathMatches(const Route& route, const std::string& path) {
    if (route.prefix) return path.compare(0, route.path.size(), route.path) == 0;
    return path == route.path;
}

// The names of the fields that carry an account's password in any provider's requests,
// compared without regard to case. Wherever a request is logged, their values are masked.
constexpr std::string_view kPasswordFields[] = {"password", "psw",         "pwd", "user_pwd",
                                                "corp_pwd", "ec_password", "key"};

// The sizes are compared first, so "pwd2" never matches "pwd". Only the request side is lowered,
// which works because the list is all lower case; "PWD" and "Pwd" both match.
bool IsPasswordField(std::string_view name) {
    for (std::string_view field : kPasswordFields) {
        if (name.size() == field.size() &&
            std::equal(name.begin(), name.end(), field.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return true;
        }
    }
    return false;
}

// The request line as the log shows it: password fields of the query are masked, and so is the
// last path segment of a route that carries the password there, so that the log never holds an
// account's secret.
std::string LoggedTarget(const std::string& target, bool passwordInPath) {
    const std::size_t question = target.find('?');
    std::string path = target.substr(0, question);
    if (passwordInPath) {
        const std::size_t slash = path.rfind('/');
        // A path ending in '/' has no last segment and is left as it is.
        if (slash != std::string::npos && slash + 1 < path.size())
            path = path.substr(0, slash + 1) + "***";
    }
    if (question == std::string::npos) return path;
    std::string out = path + '?';
    std::size_t at = question + 1;
    // The <= keeps the empty field after a trailing '&' or '?', so "/p?" comes back as "/p?".
    while (at <= target.size()) {
        std::size_t end = target.find('&', at);
        if (end == std::string::npos) end = target.size();
        const std::string field = target.substr(at, end - at);
        const std::size_t eq = field.find('=');
        const bool secret = eq != std::string::npos && IsPasswordField(field.substr(0, eq));
        out += secret ? field.substr(0, eq) + "=***" : field;
        // The '&' is added back only between fields, so the logged query keeps as many fields as
        // the original.
        if (end < target.size()) out += '&';
        at = end + 1;
    }
    return out;
}

// Sends the status line and headers of the answer, announcing its whole body (at least one
// byte), and then closes the connection without any of it: the client sent its request and
// gets no complete answer.
void CutOff(const Answer& answer, httplib::Response& response) {
    // The content provider fails on its first call, so httplib ends the connection after the
    // headers. The max keeps an empty body announcing one byte, so the client still sees an
    // incomplete answer rather than a complete empty one.
    response.status = answer.status;
    response.set_content_provider(
        std::max<std::size_t>(answer.body.size(), 1), answer.contentType,
        [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

// Hands out at most max queued entries meant for the account (or for any account), oldest
// first, and removes them from the queue.
template <class Queue>
std::vector<typename Queue::value_type> TakeQueued(Queue& queue, const std::string& account,
                                                   std::size_t max) {
    // Entries with an empty account go to any poller. Example: queue [A for x, B for "", C for y],
    // account x, max 5 takes A and B and leaves C. A max of 0 takes nothing.
    std::vector<typename Queue::value_type> taken;
    for (auto it = queue.begin(); it != queue.end() && taken.size() < max;) {
        if (it->account.empty() || it->account == account) {
            taken.push_back(std::move(*it));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

}  // namespace

// requestedPort 0 asks for any free port. port is the bound port, or 0 when it is not listening.
// Every server in servers is served by the one http instance running on thread.
struct SandboxServer::Listener {
    int requestedPort = 0;
    int port = 0;
    std::vector<ServerKey> servers;
    std::unique_ptr<httplib::Server> http;
    std::thread thread;
};

SandboxServer::SandboxServer() = default;

// Stopping here joins the serving threads before the members they use are destroyed; a joinable
// std::thread would terminate the program on destruction.
SandboxServer::~SandboxServer() { Stop(); }

void SandboxServer::AddRoute(Route route) {
    std::lock_guard lock(m_mutex);
    m_routes.push_back(std::move(route));
}

void SandboxServer::SetPort(const std::string& provider, const std::string& server, int port) {
    std::lock_guard lock(m_mutex);
    // A later call for the same provider and server replaces the earlier port.
    m_ports[{provider, server}] = port;
}

void SandboxServer::Disable(const std::string& provider, const std::string& server) {
    std::lock_guard lock(m_mutex);
    // Duplicates are harmless; Disabled and Start only check presence.
    m_disabled.emplace_back(provider, server);
}

int SandboxServer::RequestedPort(const std::string& provider, const std::string& server) const {
    std::lock_guard lock(m_mutex);
    auto it = m_ports.find({provider, server});
    return it == m_ports.end() ? 0 : it->second;
}

bool SandboxServer::Disabled(const std::string& provider, const std::string& server) const {
    std::lock_guard lock(m_mutex);
    return std::find(m_disabled.begin(), m_disabled.end(), ServerKey{provider, server}) !=
           m_disabled.end();
}

void SandboxServer::SetLogger(std::function<void(const std::string&)> logger) {
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

void SandboxServer::SetJournalFile(std::filesystem::path path) {
    std::lock_guard lock(m_mutex);
    m_journalFile = std::move(path);
}

void SandboxServer::SetSetting(const std::string& provider, const std::string& key,
                               std::string value) {
    std::lock_guard lock(m_mutex);
    m_settings[{provider, key}] = std::move(value);
}

std::string SandboxServer::Setting(const std::string& provider, const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto it = m_settings.find({provider, key});
    return it == m_settings.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> SandboxServer::Servers() const {
    std::lock_guard lock(m_mutex);
    std::vector<ServerKey> servers;
    for (const auto& route : m_routes) {
        ServerKey key{route.provider, route.server};
        if (std::find(servers.begin(), servers.end(), key) == servers.end()) {
            servers.push_back(key);
        }
    }
    return servers;
}

// A section header is written whenever the provider differs from the one before, so servers
// (A,s1),(B,s2),(A,s3) give [A], [B], then [A] again. Servers that do not listen get port 0.
std::string SandboxServer::ProvidersIni() const {
    std::string ini;
    std::string section;
    for (const auto& [provider, server] : Servers()) {
        if (provider != section) ini += "[" + (section = provider) + "]\r\n";
        ini += server + "=http://127.0.0.1:" + std::to_string(Port(provider, server)) + "\r\n";
    }
    return ini;
}

bool SandboxServer::Start() {
    // A second Start without Stop returns the earlier result and binds nothing.
    if (m_running) return m_failures.empty();
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = false;
    }
    // Servers locks m_mutex itself, so it is called before the lock below is taken; the mutex is
    // not recursive.
    std::vector<ServerKey> servers = Servers();
    {
        std::lock_guard lock(m_mutex);
        m_failures.clear();
        m_listeners.clear();
        for (const auto& key : servers) {
            if (std::find(m_disabled.begin(), m_disabled.end(), key) != m_disabled.end()) {
                continue;
            }
            auto it = m_ports.find(key);
            int port = it == m_ports.end() ? 0 : it->second;
            Listener* shared = nullptr;
            // Only non-zero ports are shared: two servers set to 8080 share one listener, while
            // two set to 0 get a listener each.
            if (port != 0) {
                for (auto& listener : m_listeners) {
                    if (listener->requestedPort == port) shared = listener.get();
                }
            }
            if (shared == nullptr) {
                m_listeners.push_back(std::make_unique<Listener>());
                shared = m_listeners.back().get();
                shared->requestedPort = port;
            }
            shared->servers.push_back(key);
        }
    }

    std::vector<std::unique_ptr<Listener>> bound;
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        Listener& listener = *m_listeners[i];
        listener.http = std::make_unique<httplib::Server>();
        // The lambda captures the index rather than the listener, and Serve looks the listener up
        // in m_listeners under the lock.
        auto serve = [this, i](const httplib::Request& request, httplib::Response& response) {
            Serve(i, request, response);
        };
        listener.http->Get(".*", serve);
        listener.http->Post(".*", serve);
        // httplib refuses a POST that announces no length; the providers take it as empty.
        listener.http->set_pre_routing_handler(
            [serve](const httplib::Request& request, httplib::Response& response) {
                if (request.method == "POST" && !request.has_header("Content-Length") &&
                    !request.has_header("Transfer-Encoding")) {
                    serve(request, response);
                    return httplib::Server::HandlerResponse::Handled;
                }
                return httplib::Server::HandlerResponse::Unhandled;
            });
        listener.http->set_keep_alive_timeout(1);
        // An answer goes out in more than one write; without this, a kept-alive connection
        // waits for the client's delayed acknowledgement between them.
        listener.http->set_tcp_nodelay(true);
        // httplib's default SO_REUSEPORT would let a second server share the port silently;
        // a busy port must fail to bind instead.
        listener.http->set_socket_options([](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        // bind_to_any_port returns the chosen port, or -1 when it cannot bind.
        if (listener.requestedPort == 0) {
            listener.port = listener.http->bind_to_any_port(kHost);
        } else {
            listener.port = listener.http->bind_to_port(kHost, listener.requestedPort)
                                ? listener.requestedPort
                                : -1;
        }
        // The failed listener stays in m_listeners with port 0 and no http, so Port reports 0 for
        // its servers. failure.port is the requested port, 0 for an any-port listener.
        if (listener.port <= 0) {
            BindFailure failure;
            failure.port = listener.requestedPort;
            for (const auto& [provider, server] : listener.servers) {
                failure.servers.push_back(provider + "/" + server);
            }
            m_failures.push_back(std::move(failure));
            listener.port = 0;
            listener.http.reset();
            continue;
        }
        httplib::Server* http = listener.http.get();
        listener.thread = std::thread([http] { http->listen_after_bind(); });
        // stop() is ignored until the server runs, so Start returns only once it does.
        while (!http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Set even when some listeners failed; the return value and Failures() tell the caller.
    m_running = true;
    return m_failures.empty();
}

// Setting m_stopping and notifying first ends any delay-fault Wait, so handlers return and the
// joins below can finish. Listeners stay in the vector with port 0, and a second call, such as
// from the destructor, finds nothing left to stop.
void SandboxServer::Stop() {
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    for (auto& listener : m_listeners) {
        if (listener->http) listener->http->stop();
        if (listener->thread.joinable()) listener->thread.join();
        listener->http.reset();
        listener->port = 0;
    }
    m_running = false;
}

std::vector<SandboxServer::BindFailure> SandboxServer::Failures() const {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

// Returns the first listener carrying the server; 0 when none does or it failed to bind.
int SandboxServer::Port(const std::string& provider, const std::string& server) const {
    std::lock_guard lock(m_mutex);
    for (const auto& listener : m_listeners) {
        for (const auto& key : listener->servers) {
            if (key.first == provider && key.second == server) return listener->port;
        }
    }
    return 0;
}

// Returns after ms, or at once when m_stopping is set; Start clears it again.
void SandboxServer::Wait(int ms) {
    std::unique_lock lock(m_stopMutex);
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// The logger is copied under the lock and called outside it, so slow output does not hold m_mutex
// against other requests.
void SandboxServer::Log(const std::string& line) const {
    std::function<void(const std::string&)> logger;
    {
        std::lock_guard lock(m_mutex);
        logger = m_logger;
    }
    if (logger) logger(line);
}

// Only routes of the servers this listener carries are considered. A matching path with the wrong
// method gives 405; no matching path gives 404.
void SandboxServer::Serve(std::size_t index, const httplib::Request& request,
                          httplib::Response& response) {
    const Route* found = nullptr;
    bool pathKnown = false;
    {
        std::lock_guard lock(m_mutex);
        const Listener& listener = *m_listeners[index];
        for (const auto& route : m_routes) {
            ServerKey key{route.provider, route.server};
            if (std::find(listener.servers.begin(), listener.servers.end(), key) ==
                    listener.servers.end() ||
                !PathMatches(route, request.path)) {
                continue;
            }
            pathKnown = true;
            // Exact paths win over prefixes.
            if (route.method == request.method && (!found || found->prefix)) found = &route;
        }
    }
    // The listener's port identifies it in the log.
    std::string where = std::to_string(m_listeners[index]->port);
    if (!found) {
        response.status = pathKnown ? 405 : 404;
        response.set_content(pathKnown ? "method not allowed" : "not found", "text/plain");
        Log(where + " " + request.method + " " + LoggedTarget(request.target, false) + " -> " +
            std::to_string(response.status));
        return;
    }

    Call call;
    call.provider = found->provider;
    call.server = found->server;
    call.method = request.method;
    call.path = request.path;
    std::size_t question = request.target.find('?');
    if (question != std::string::npos) call.rawQuery = request.target.substr(question + 1);
    call.query = ParseFields(call.rawQuery);
    call.body = request.body;
    call.contentType = request.get_header_value("Content-Type");
    // A form body without its header is still read as a form.
    if (call.contentType.rfind("application/x-www-form-urlencoded", 0) == 0 ||
        call.contentType.empty()) {
        call.form = ParseFields(call.body);
    }
    // Checked before any fault or delay; a refused request is not counted against the limit.
    if (!WithinRate(call.provider)) {
        response.status = 503;
        response.set_content("too many requests", "text/plain");
        Log(where + " " + call.provider + "/" + call.server + " " + request.method + " " +
            LoggedTarget(request.target, found->passwordInPath) + " -> 503 (rate limit)");
        return;
    }
    // Stored in the call so the handler sees the fault in effect.
    call.fault = FaultInEffect(call.provider);

    // The delay applies before any answer, including an injected status.
    if (call.fault.delayMs > 0) Wait(call.fault.delayMs);
    Answer answer;
    // An injected status skips the handler, so nothing is accepted and no balance is drawn.
    if (call.fault.status != 0) {
        answer.status = call.fault.status;
        answer.body = "injected failure";
    } else {
        answer = found->handler(*this, call);
        if (call.fault.malformed) answer.body = kMalformed;
        // Halves after any malformed replacement: a 7-byte body keeps 3 bytes.
        if (call.fault.truncated) answer.body.resize(answer.body.size() / 2);
    }
    // A drop cuts off whatever answer was built, including an injected status.
    if (call.fault.drop) {
        CutOff(answer, response);
    } else {
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType.c_str());
    }
    Log(where + " " + call.provider + "/" + call.server + " " + request.method + " " +
        LoggedTarget(request.target, found->passwordInPath) + " -> " +
        std::to_string(answer.status) + (call.fault.drop ? " (dropped)" : ""));
}

// Keeps a one-second sliding window, and a rate of 0 or less means no limit. With rate 2, requests
// at 0 and 10 ms pass and one at 20 ms is refused. At 1000 ms the first entry expires (1000 - 0 >=
// 1000) and one more passes.
bool SandboxServer::WithinRate(const std::string& provider) {
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(provider);
    if (it == m_faults.end() || it->second.fault.rate <= 0) return true;
    FaultState& state = it->second;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    while (!state.served.empty() && now - state.served.front() >= 1000) {
        state.served.pop_front();
    }
    if (state.served.size() >= static_cast<std::size_t>(state.fault.rate)) return false;
    state.served.push_back(now);
    return true;
}

// after counts submissions accepted since SetFault, and a negative after counts as 0. Example:
// with after 3 and acceptedBefore 10, a count of 12 gives since 2 and no fault; a count of 13 lets
// the fault act.
Fault SandboxServer::FaultInEffect(const std::string& provider) const {
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(provider);
    if (it == m_faults.end()) return Fault();
    auto accepted = m_accepted.find(provider);
    const std::uint64_t count = accepted == m_accepted.end() ? 0 : accepted->second;
    const Fault& fault = it->second.fault;
    const std::uint64_t since = count - it->second.acceptedBefore;
    return since < static_cast<std::uint64_t>(std::max(fault.after, 0)) ? Fault() : fault;
}

void SandboxServer::AddAccount(const std::string& provider, Account account) {
    std::lock_guard lock(m_mutex);
    // The name is copied before the account is moved into the map. An account of the same name is
    // replaced.
    std::string name = account.name;
    m_accounts[provider][name] = std::move(account);
}

std::optional<Account> SandboxServer::FindAccount(const std::string& provider,
                                                  const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto p = m_accounts.find(provider);
    if (p == m_accounts.end()) return std::nullopt;
    auto a = p->second.find(name);
    if (a == p->second.end()) return std::nullopt;
    // A copy is returned; changing it leaves the stored account untouched.
    return a->second;
}

std::int64_t SandboxServer::Balance(const std::string& provider, const std::string& name) const {
    auto account = FindAccount(provider, name);
    // Also -1 when the provider has no accounts at all.
    return account ? account->balance : -1;
}

// The checks and the debit happen under one lock, one unit per number, so balance 5 with 3 numbers
// leaves 2. With 6 numbers it returns NoBalance and changes nothing; an empty number list costs
// nothing and is still accepted.
SandboxServer::Outcome SandboxServer::Accept(Submission& submission) {
    std::string journalLine;
    std::filesystem::path journalFile;
    {
        std::lock_guard lock(m_mutex);
        auto p = m_accounts.find(submission.provider);
        if (p == m_accounts.end()) return Outcome::NoAccount;
        auto a = p->second.find(submission.account);
        if (a == p->second.end()) return Outcome::NoAccount;
        auto count = static_cast<std::int64_t>(submission.numbers.size());
        if (a->second.balance < count) return Outcome::NoBalance;
        a->second.balance -= count;
        ++m_accepted[submission.provider];
        // Shares m_nextId with NextId, so generated ids do not repeat between them.
        if (submission.messageId.empty()) submission.messageId = std::to_string(m_nextId++);
        submission.receivedAt = timestamp::Now14();
        m_journal.push_back(submission);
        journalFile = m_journalFile;
        if (!journalFile.empty()) journalLine = JournalLine(submission);
    }
    // The file is written after m_mutex is released, using the path copied under it, so a slow
    // disk does not block other requests.
    if (!journalLine.empty()) {
        // Appends are rare and short; one lock keeps lines whole.
        static std::mutex fileMutex;
        std::lock_guard lock(fileMutex);
        std::ofstream out(journalFile, std::ios::binary | std::ios::app);
        out << journalLine;
    }
    return Outcome::Accepted;
}

std::string SandboxServer::NextId() {
    std::lock_guard lock(m_mutex);
    return std::to_string(m_nextId++);
}

std::vector<Submission> SandboxServer::Journal() const {
    std::lock_guard lock(m_mutex);
    return m_journal;
}

void SandboxServer::ClearJournal() {
    std::lock_guard lock(m_mutex);
    m_journal.clear();
}

void SandboxServer::AddReply(const std::string& provider, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_replies[provider].push_back(std::move(reply));
}

std::vector<Reply> SandboxServer::TakeReplies(const std::string& provider,
                                              const std::string& account, std::size_t max) {
    std::lock_guard lock(m_mutex);
    // operator[] creates an empty queue for a provider that has none.
    return TakeQueued(m_replies[provider], account, max);
}

void SandboxServer::AddReport(const std::string& provider, Report report) {
    std::lock_guard lock(m_mutex);
    m_reports[provider].push_back(std::move(report));
}

std::vector<Report> SandboxServer::TakeReports(const std::string& provider,
                                               const std::string& account, std::size_t max) {
    std::lock_guard lock(m_mutex);
    return TakeQueued(m_reports[provider], account, max);
}

std::size_t SandboxServer::PendingReplies(const std::string& provider) const {
    std::lock_guard lock(m_mutex);
    auto it = m_replies.find(provider);
    // Counts entries for every account of the provider, including those meant for any account.
    return it == m_replies.end() ? 0 : it->second.size();
}

std::size_t SandboxServer::PendingReports(const std::string& provider) const {
    std::lock_guard lock(m_mutex);
    auto it = m_reports.find(provider);
    return it == m_reports.end() ? 0 : it->second.size();
}

// Replaces any earlier fault. Taking the current accepted count as the base and starting an empty
// served window makes after and rate count afresh.
void SandboxServer::SetFault(const std::string& provider, Fault fault) {
    std::lock_guard lock(m_mutex);
    FaultState state;
    state.fault = std::move(fault);
    auto accepted = m_accepted.find(provider);
    state.acceptedBefore = accepted == m_accepted.end() ? 0 : accepted->second;
    m_faults[provider] = std::move(state);
}

void SandboxServer::ClearFault(const std::string& provider) {
    std::lock_guard lock(m_mutex);
    m_faults.erase(provider);
}

void SandboxServer::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// Unlike FaultInEffect, this ignores whether after still holds the fault back.
Fault SandboxServer::FaultFor(const std::string& provider) const {
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(provider);
    return it == m_faults.end() ? Fault() : it->second.fault;
}

}  // namespace mervane::sandbox
