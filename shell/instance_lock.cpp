/*
 * Holds a flock lock on a file in a folder, exclusive or shared, through one kept descriptor whose
 * closing releases it.
 */
#include "shell/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace mervane {

std::filesystem::path InstanceLock::DefaultFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
    // Without a non-empty XDG_RUNTIME_DIR, the folder is named after the user id and made with
    // mode 0700; a folder that already exists is used as it is.
    const std::filesystem::path folder = "/tmp/mervane-" + std::to_string(getuid());
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

bool InstanceLock::Acquire(const std::string& name, const std::filesystem::path& folder) {
    return Take(name, folder, LOCK_EX);
}

bool InstanceLock::AcquireShared(const std::string& name, const std::filesystem::path& folder) {
    return Take(name, folder, LOCK_SH);
}

bool InstanceLock::Take(const std::string& name, const std::filesystem::path& folder,
                        int operation) {
    const std::filesystem::path file = folder / (name + ".lock");
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // LOCK_NB makes a held lock fail at once instead of waiting, and the new descriptor is closed
    // so nothing stays open.
    if (::flock(fd, operation | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The old hold is dropped only after the new one succeeds, so taking the same name again
    // conflicts with this object's own lock.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    return true;
}

}  // namespace mervane
