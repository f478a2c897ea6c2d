/*
 * Runs a loopback HTTP test server on a port the kernel picks: the constructor binds and listens,
 * then starts a thread running Run, which accepts connections and gives each one its own worker
 * thread running Serve. Serve splits the byte stream into requests using the blank line and
 * Content-Length. It stores each request under m_mutex, where Requests reads it, and sends
 * whatever Answer the handler returns. m_stopping is the one stop signal: every wait polls in 20
 * ms steps and checks it, so the destructor's join returns soon after the flag is set.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A bare HTTP/1.1 server on 127.0.0.1 and a free port that records every request byte for byte
// and answers each with the bytes a test gives (so a test can send chunked, cut-off or
// never-ending answers). Connections are kept open until the answer says otherwise or the
// client closes them.
class RawServer {
public:
    // What a handler returns for one request; Serve checks hang before sending anything, so a
    // hanging answer never sends its bytes and ignores close.
    struct Answer {
        std::string bytes;
        bool close = false;  // close the connection after sending
        bool hang = false;   // send nothing and keep the connection open
    };
    using Handler = std::function<Answer(const std::string& request)>;

    // The zero-initialised address has port 0, so bind lets the kernel choose a free port, which
    // getsockname then reads back into m_port.
    explicit RawServer(Handler handler) : m_handler(std::move(handler)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        // Lets the address be bound even while an earlier socket on it lingers in TIME_WAIT.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // listen comes before the thread starts, so Run's first poll already sees a listening
        // socket.
        listen(m_listener, 8);
        m_thread = std::thread([this] { Run(); });
    }
    // Setting the flag ends Run's accept loop within one 20 ms step. Run then joins every worker,
    // whose waits also check the flag, so the join returns once all connections are closed; the
    // listener is closed only after that, so Run never polls a closed descriptor.
    ~RawServer() {
        m_stopping = true;
        m_thread.join();
        close(m_listener);
    }

    int Port() const { return m_port; }
    // Returns a copy taken under the lock, so the caller can keep it while workers go on
    // appending.
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Counts accepted connections, not requests: tests use it to tell whether several calls shared
    // one keep-alive connection.
    int Connections() const { return m_connections; }

    // Plain answer with a Content-Length.
    static Answer Reply(int status, const std::string& reason, const std::string& body,
                        const std::string& extraHeaders = "") {
        // extraHeaders are placed directly before Content-Length, so each must end in CRLF. For
        // the body "busy" the length header reads Content-Length: 4.
        return {"HTTP/1.1 " + std::to_string(status) + " " + reason +
                    "\r\nContent-Type: text/xml; charset=utf-8\r\n" + extraHeaders +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                false, false};
    }

private:
    // Waits for readability in short steps so that the destructor is never kept waiting.
    bool WaitReadable(int fd) {
        // Returns true on readiness (a hang-up also counts, and the following recv then reports
        // 0), and false on a poll error or once m_stopping is set; a time-out (rc 0) just loops
        // again.
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            int rc = poll(&p, 1, 20);
            if (rc > 0) return true;
            if (rc < 0) return false;
        }
        return false;
    }

    void Run() {
        std::vector<std::thread> workers;
        // A failed accept is skipped rather than ending the loop; only WaitReadable returning
        // false stops accepting.
        while (WaitReadable(m_listener)) {
            int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0) continue;
            // Counted before the worker starts, so the count already includes the connection by
            // the time the client gets its first answer.
            ++m_connections;
            workers.emplace_back([this, fd] { Serve(fd); });
        }
        // Workers are joined rather than detached, so none outlives the object whose members it
        // uses.
        for (auto& worker : workers) worker.join();
    }

    // Keep-alive loop for one connection: each pass reads until a whole header block, then until
    // the body that Content-Length names; any bytes of a following request stay in pending for the
    // next pass.
    void Serve(int fd) {
        std::string pending;
        while (true) {
            std::size_t headerEnd;
            while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos) {
                if (!ReadMore(fd, pending)) return Close(fd);
            }
            std::size_t length = 0;
            // Only the exact, case-sensitive form is recognised, and only before the blank line,
            // so a match inside the body is ignored; without it the body counts as empty. 16 is
            // the length of the prefix, and stoul stops at the CR after the digits.
            std::size_t at = pending.find("Content-Length: ");
            if (at != std::string::npos && at < headerEnd)
                length = std::stoul(pending.substr(at + 16));
            // With headerEnd 100 and length 20, the request spans 124 bytes: 100 header bytes, the
            // 4-byte blank line and 20 body bytes.
            while (pending.size() < headerEnd + 4 + length) {
                if (!ReadMore(fd, pending)) return Close(fd);
            }
            std::string request = pending.substr(0, headerEnd + 4 + length);
            pending.erase(0, request.size());
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // The handler runs outside the lock on this worker thread, so any state a handler
            // shares, such as a call counter, has to be thread-safe.
            Answer answer = m_handler(request);
            // Sends nothing but keeps reading until the client closes or the server stops, so the
            // client runs into its time-out rather than a closed connection.
            if (answer.hang) {
                while (WaitReadable(fd) && ReadMore(fd, pending)) {
                }
                return Close(fd);
            }
            // MSG_NOSIGNAL keeps a send to a peer that has already closed from raising SIGPIPE and
            // ending the test process; the send result is not checked.
            send(fd, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
            if (answer.close) return Close(fd);
        }
    }

    // Appends at most 4096 bytes per call. Returns false on stop, poll error, recv error or an
    // orderly close (recv returning 0), and Serve treats each of these as the end of the
    // connection.
    bool ReadMore(int fd, std::string& pending) {
        if (!WaitReadable(fd)) return false;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    static void Close(int fd) { close(fd); }

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    // Written by the destructor and read by every thread's poll loop, hence atomic.
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    // Guards only m_requests.
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
