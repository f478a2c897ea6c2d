#pragma once

// FreeXL opens workbooks by path only; an anonymous memory file gives it one without touching
// the disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace fuzz {

class MemoryFile {
public:
    MemoryFile(const void* data, std::size_t size) : m_fd(memfd_create("fuzz", MFD_CLOEXEC)) {
        if (m_fd >= 0 && ::write(m_fd, data, size) != static_cast<ssize_t>(size)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd;
};

}  // namespace fuzz
