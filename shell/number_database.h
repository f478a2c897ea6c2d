#pragma once

#include <string>

namespace mervane {

// The number-segment database as the main window's start-up and close routine see it. The
// address book owns the real one and attaches it before start-up; without one attached the
// program runs without regions.
class NumberDatabase {
public:
    virtual ~NumberDatabase() = default;
    // False when the file is missing or is not a segment database; it is never written.
    virtual bool Open(const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

}  // namespace mervane
