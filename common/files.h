#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// File helpers. None of them throws; failures come back as false or nullopt.
namespace mervane::files {

// Replaces (or creates) the file with bytes: a temporary file beside it is written, flushed to
// disk and renamed over it, so a reader sees either the old or the new file, never half of
// one. The folder must exist. An existing file's permissions are kept.
bool AtomicReplace(const std::filesystem::path& path, std::string_view bytes);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Copies a regular file. With overwrite false an existing target makes it fail.
bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to,
              bool overwrite = true);

// Removes a file or a folder with everything below it. A missing path is no error.
bool DeleteTree(const std::filesystem::path& path);

// Moves a file or folder into the user's trash ($XDG_DATA_HOME/Trash, freedesktop.org trash
// layout). Returns false when that is not possible (for example the path lies on another
// file system); the path is then left where it was.
bool MoveToTrash(const std::filesystem::path& path);

// True when something (file or folder) exists at path.
bool FileExists(const std::filesystem::path& path);
// True when path is a folder.
bool DirExists(const std::filesystem::path& path);

// Creates one folder level (the parent must exist). True when the folder exists afterwards.
bool MakeDir(const std::filesystem::path& path);

// Percent-encodes a local path for a trash info file (every byte except unreserved
// characters and '/').
std::string EncodeTrashPath(std::string_view path);

}  // namespace mervane::files
