#pragma once

#include <filesystem>
#include <span>

namespace mervane {

// The working folders below the program folder, in the order they are created (a folder only
// after its parent).
std::span<const char* const> WorkingFolders();

// Creates each missing folder of the table, one level at a time, and stops at the first that
// cannot be created. False when one could not be created.
bool CreateWorkingFolders(const std::filesystem::path& programFolder);

}  // namespace mervane
