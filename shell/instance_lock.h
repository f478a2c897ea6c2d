#pragma once

#include <filesystem>
#include <string>

namespace mervane {

// The single-instance guard: an exclusive lock on a file named after the mutex name, held for
// the life of the process (the kernel drops it when the process ends, however it ends).
class InstanceLock {
public:
    // The folder of the lock file: $XDG_RUNTIME_DIR, else a per-user folder in /tmp.
    static std::filesystem::path DefaultFolder();

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock (or the lock file cannot be made).
    bool Acquire(const std::string& name, const std::filesystem::path& folder = DefaultFolder());
    // A shared hold on the same lock, as commands that change files take it: any number of them
    // at once, but never beside the desktop client (and the client does not start while one runs).
    bool AcquireShared(const std::string& name,
                       const std::filesystem::path& folder = DefaultFolder());

private:
    bool Take(const std::string& name, const std::filesystem::path& folder, int operation);
    int m_fd = -1;
};

inline constexpr const char* kInstanceMutexName = "ZUROzadodirKorvath_03";

}  // namespace mervane
