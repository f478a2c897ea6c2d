#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// The ".cmp" backup of the address book: "ZVNTMP", then per entry a 1-byte name length (name
// + its NUL), the NUL-terminated name, a 4-byte little-endian data length and the data. The
// first entry is "NameCardgroup.ini", then one entry per group (its name without ".txt") in
// list order.
class CmpBackup {
public:
    struct Entry {
        std::string name;  // GBK, without the NUL
        std::string data;
    };

    // Why a backup file is refused; nothing has been written when one is.
    enum class Problem {
        None,
        BadMagic,      // not a backup file: ignored without a message
        Truncated,     // a length runs past the end of the file
        BadName,       // no NUL at the end of a name, or a NUL inside it, or an empty name
        FirstNotList,  // the first entry is not "NameCardgroup.ini"
        UnsafeName,    // a later entry's name is not a safe group name
        Unreadable,    // the file cannot be read
        WriteFailed,   // a file of the address book could not be written
    };

    struct Parsed {
        Problem problem = Problem::None;
        std::vector<Entry> entries;  // all of them, only when problem is None
    };

    // The bytes of a backup of these entries. nullopt when a name does not fit its length
    // byte or a data length its 4 bytes.
    static std::optional<std::string> Encode(const std::vector<Entry>& entries);
    // Checks the whole file in memory: magic, every length inside the file, NUL-terminated
    // names, the first entry the group list, every other entry a safe group name. No entry is
    // handed back unless all of them pass. A later entry for the same file wins, as it would
    // by overwriting.
    static Parsed Decode(std::string_view bytes);

    // The group list file's entry name and a group's card file name ("<group>.txt").
    static const char* ListEntryName();
    static std::string GroupFileName(std::string_view group);

    struct Result {
        Problem problem = Problem::None;
        std::size_t entries = 0;  // entries written or restored
    };

    // Backs up the folder's group list and the card file of each group, in that order, into
    // file (replaced atomically). A missing group file goes in with length 0; a group file that
    // exists but cannot be read fails the backup (Unreadable) and leaves file as it was.
    static Result Backup(const std::filesystem::path& nameCardFolder,
                         const std::vector<std::string>& groups, const std::filesystem::path& file);
    // Restores file into the folder: decoded and checked as a whole first; then every entry is
    // written to a staging file beside its target and the staged files are renamed into place.
    // On any problem the folder is left as it was (staging files removed). Group files not in
    // the backup stay on disk.
    static Result Restore(const std::filesystem::path& nameCardFolder,
                          const std::filesystem::path& file);
};

}  // namespace mervane
