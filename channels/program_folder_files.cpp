/*
 * Reads and writes a package's files on disk, only where files::ResolveInside yields a file for
 * the path under m_folder; a default-made instance has no folder and refuses both.
 */
#include "channels/program_folder_files.h"

#include <fstream>
#include <system_error>

#include "common/file_names.h"
#include "common/files.h"

namespace mervane {

std::optional<std::string> ProgramFolderFiles::Read(std::string_view path) const {
    if (m_folder.empty()) return std::nullopt;
    const auto file = files::ResolveInside(m_folder, path);
    std::error_code error;
    // A directory or other non-regular file reads as absent, and a stat error counts the same.
    if (!file || !std::filesystem::is_regular_file(*file, error)) return std::nullopt;
    return files::ReadFile(*file);
}

bool ProgramFolderFiles::Write(std::string_view path, std::string_view bytes) {
    if (m_folder.empty()) return false;
    const auto file = files::ResolveInside(m_folder, path);
    if (!file) return false;
    std::ofstream out(*file, std::ios::binary | std::ios::trunc);
    return out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) && out.flush();
}

}  // namespace mervane
