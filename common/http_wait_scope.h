#pragma once

#include <time.h>

#include <cerrno>
#include <functional>
#include <utility>

namespace mervane {

// The wait hook of the calling thread: while a scope lives, every HTTP client of this thread
// that has no hook of its own runs this one between polls of its socket. The window opens one
// around its provider calls, so adapters made deep inside a call keep it painting without
// being told. Scopes nest; the end of one brings the previous hook back.
class HttpWaitScope {
public:
    explicit HttpWaitScope(std::function<void()> hook)
        : m_hook(std::move(hook)), m_previous(Innermost()) {
        Innermost() = this;
    }
    ~HttpWaitScope() { Innermost() = m_previous; }
    HttpWaitScope(const HttpWaitScope&) = delete;
    HttpWaitScope& operator=(const HttpWaitScope&) = delete;

    // Whether a scope is open on this thread: someone waits for their turn.
    static bool Active() { return Innermost() != nullptr; }

    // Runs the innermost scope's hook, if any. A call made from inside a hook (even within a
    // scope of its own) waits without one rather than running hooks within hooks.
    static void RunHook() {
        HttpWaitScope* scope = Innermost();
        bool& running = HookRunning();
        if (!scope || !scope->m_hook || running) return;
        running = true;
        scope->m_hook();
        running = false;
    }

    // Sleeps ms (a provider's pacing or a pause before trying again), running the hook about
    // every 50 ms meanwhile.
    static void Pause(int ms) {
        constexpr int kStepMs = 50;
        for (int left = ms; left > 0; left -= kStepMs) {
            const int step = left < kStepMs ? left : kStepMs;
            timespec wait{0, static_cast<long>(step) * 1000000L};
            while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
            }
            if (left > step) RunHook();
        }
    }

private:
    static HttpWaitScope*& Innermost() {
        static thread_local HttpWaitScope* innermost = nullptr;
        return innermost;
    }
    static bool& HookRunning() {
        static thread_local bool running = false;
        return running;
    }

    std::function<void()> m_hook;
    HttpWaitScope* m_previous;
};

}  // namespace mervane
