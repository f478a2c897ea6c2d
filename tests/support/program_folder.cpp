/*
 * Makes a fresh, uniquely named folder for each test and puts a small navigation movie in it,
 * keeping the movie's 16-bit word sum so that start-up checks pass. The destructor makes
 * everything writable again and removes the whole tree. Write and Read work with paths relative to
 * the folder.
 */
#include "tests/support/program_folder.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/word_sum.h"

namespace mervane::test {

ProgramFolder::ProgramFolder() {
    // mkdtemp replaces the trailing XXXXXX with a unique name and creates the folder.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / "mervane-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp writes the chosen name back into the buffer, so the pattern string then holds the
    // real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    Write("Parameter/config.bin", "movie: a small stand-in for the navigation movie\n");
    // The sum is taken from the file as written, so a later change to the movie bytes makes
    // start-up see a different sum.
    m_movieChecksum = *WordSum16(m_path / "Parameter/config.bin");
}

ProgramFolder::~ProgramFolder() {
    std::error_code ec;
    // Folders a test made read-only must be writable again to go.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The folder itself is not among the entries the iterator yields, so its own bits are restored
    // here.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    // Errors go into ec, so a destructor that cannot clean up does not throw.
    std::filesystem::remove_all(m_path, ec);
}

void ProgramFolder::Write(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path file = m_path / relative;
    // Every missing parent folder is made first, so a test can write any nested path.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string ProgramFolder::Read(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(m_path / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace mervane::test
