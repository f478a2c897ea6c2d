#pragma once

#include <httplib.h>
#include <time.h>

#include <atomic>
#include <thread>

// An HTTP server on 127.0.0.1 and a free port, run on its own thread for one test.
class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer() { Stop(); }

    httplib::Server& Http() { return m_server; }
    // Call after the handlers are set.
    void Start() {
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    void Stop() {
        m_stopping = true;
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }
    int Port() const { return m_port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    // Sleeps in small steps so that a test's end does not wait for a slow handler.
    void Sleep(int ms) const {
        for (int waited = 0; waited < ms && !m_stopping; waited += 10) {
            timespec step{0, 10 * 1000 * 1000};
            nanosleep(&step, nullptr);
        }
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_port = 0;
};

// Monotonic milliseconds, for checking that a call gave up in time.
inline long long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
