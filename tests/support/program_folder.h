#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mervane::test {

// A temporary program folder, removed with everything in it when the object goes. It holds a
// small navigation movie so that start-up gets past its check.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string ExecutablePath() const { return (m_path / "mervane").string(); }
    std::filesystem::path File(const std::string& relative) const { return m_path / relative; }

    // Writes bytes to a file below the folder (folders made as needed).
    void Write(const std::string& relative, const std::string& bytes) const;
    std::string Read(const std::string& relative) const;

    // The movie's sum as start-up must find it.
    std::uint16_t MovieChecksum() const { return m_movieChecksum; }

private:
    std::filesystem::path m_path;
    std::uint16_t m_movieChecksum = 0;
};

}  // namespace mervane::test
