/*
 * Keeps one fixed table of working folder names below the program folder, hands it out as a
 * read-only span, and creates the missing folders in table order so that each parent exists before
 * its children.
 */
#include "shell/working_folders.h"

#include "common/files.h"

namespace mervane {

namespace {
constexpr const char* kFolders[] = {
    "SaveMMSFile", "SendMMSFile", "SendMMSFile/SendMMSFile", "TempMMSFile", "NameCard",
    "Parameter",   "DBMMSFile",   "SendSMSFile",  "SMSSample", "MMSSample",
    "RecvSMSFile", "PersonalitySMSFile", "ZipMMSFile", "SmilMMSFile", "LogMMSFile",
};
}

std::span<const char* const> WorkingFolders() { return kFolders; }

bool CreateWorkingFolders(const std::filesystem::path& programFolder) {
    for (const char* folder : kFolders) {
        const std::filesystem::path path = programFolder / folder;
        std::error_code ec;
        // A folder that already exists is skipped. When the existence check itself fails, ec is
        // set and the path reads as absent, so MakeDir is tried on it.
        if (std::filesystem::exists(path, ec)) continue;
        if (!files::MakeDir(path)) return false;
    }
    return true;
}

}  // namespace mervane
