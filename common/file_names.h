#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The one crossing between the core's GBK path strings and the file system's UTF-8 names. No
// other core code hands GBK bytes to std::filesystem, fopen or Qt.
namespace mervane::files {

// A GBK path of the core as the file system names it: UTF-8, with '\' turned into '/' (a GBK
// trail byte 0x5C is part of its character, not a separator).
std::filesystem::path FsPath(std::string_view gbkPath);
// A name or path from the file system (a folder listing, a dialog) as the core holds it: GBK.
std::string GbkName(const std::filesystem::path& path);

// True for a name the user typed or a file carried that may become one file or folder name in a
// working folder: not empty, no '/' or '\' separator (GBK-aware), not "." or "..", no leading
// dot, no control character, no NUL.
bool IsSafeName(std::string_view gbkName);

// The file a path read from a stored file (a document's part, a backup's entry) names, when it
// resolves inside folder (relative paths are taken from folder; "..", links and absolute paths
// that lead elsewhere are refused); nullopt otherwise. Nothing needs to exist.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder,
                                                   std::string_view gbkPath);

}  // namespace mervane::files
