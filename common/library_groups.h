#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// How one library keeps its group list: key "Group" of one section of its INI file, the names
// each followed by "/".
struct GroupListFormat {
    std::string section;               // GBK, e.g. "短语组"
    std::size_t maxGroups = 101;       // names read, and the most a new group may make
    std::size_t maxValueBytes = 2048;  // bytes of the value read
    // Libraries keep the name between two adjacent slashes (an empty name); the address book
    // drops empty names.
    bool keepEmptyNames = true;
};

// The ordered group names of a library (phrases, MMS material, contacts). Holds the names only;
// the files of the groups belong to the library.
class LibraryGroups {
public:
    static constexpr std::size_t kNameBytes = 16;      // as stored
    static constexpr std::size_t kTypedNameBytes = 8;  // as typed in the tree

    // Why a name cannot become a new group's name (or a group's new name).
    enum class NameCheck {
        Ok,
        Empty,
        TooLong,    // over kTypedNameBytes
        Unsafe,     // not a safe file name (separator, "."/"..", leading dot, control byte)
        Duplicate,  // equals a group's name ignoring ASCII case, the renamed group included
        Full,       // a new group when maxGroups are there already
    };

    LibraryGroups(std::filesystem::path iniFile, GroupListFormat format);

    // Reads the list from the file. A missing file, section or key gives no groups.
    void Load();
    // Writes the list (one atomic replace of the INI file). False when it could not be
    // written; the names in memory stay as they are either way.
    bool Save() const;

    const std::vector<std::string>& Names() const { return m_names; }
    std::size_t Count() const { return m_names.size(); }
    const std::string& Name(std::size_t index) const { return m_names.at(index); }
    // Index of the group with that name ignoring ASCII case; nullopt when none.
    std::optional<std::size_t> Find(std::string_view name) const;

    NameCheck CheckNewGroup(std::string_view name) const;
    NameCheck CheckRename(std::string_view newName) const;

    // Change the list in memory only; callers check the name first and Save afterwards.
    void Append(std::string name);
    void Rename(std::size_t index, std::string name);
    void Remove(std::size_t index);

    // The value as read: split at "/", each name cut to kNameBytes (GBK-aware), at most
    // maxGroups names, empty names as the format says.
    static std::vector<std::string> ParseValue(std::string_view value,
                                               const GroupListFormat& format);
    // Each name followed by "/".
    static std::string FormatValue(const std::vector<std::string>& names);

    // Where a library keeps a group's contents: one file, or one folder.
    enum class GroupStore { File, Folder };
    // The file (or folder) of a group that was added or renamed: an existing newFile is kept;
    // else oldFile (when not empty and present) is moved to it; else an empty one is created.
    // False when none of that worked.
    static bool TakeOverFile(const std::filesystem::path& oldFile,
                             const std::filesystem::path& newFile,
                             GroupStore store = GroupStore::File);

    enum class GroupChange {
        Done,
        Refused,      // see the NameCheck: nothing changed
        WriteFailed,  // a file could not be written: nothing listed changed
    };
    struct GroupResult {
        GroupChange change = GroupChange::Done;
        NameCheck check = NameCheck::Ok;
    };
    // A new group at the end whose file (or folder) is kept when it exists, else created
    // empty; or a renamed group whose file follows its name (TakeOverFile). The list file is
    // rewritten; when that fails the list and the file are put back as they were.
    GroupResult AddWithFile(std::string_view name, const std::filesystem::path& file,
                            GroupStore store = GroupStore::File);
    GroupResult RenameWithFile(std::size_t index, std::string_view newName,
                               const std::filesystem::path& oldFile,
                               const std::filesystem::path& newFile,
                               GroupStore store = GroupStore::File);

private:
    NameCheck CheckName(std::string_view name) const;

    std::filesystem::path m_iniFile;
    GroupListFormat m_format;
    std::vector<std::string> m_names;
};

}  // namespace mervane
