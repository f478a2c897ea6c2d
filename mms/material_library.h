#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/library_groups.h"

namespace mervane {

// The MMS material library in "MMSSample": the group list ("mmssamplegroup.ini", section
// 图片组) and one folder per group holding pictures "%04d.ext" with an optional "%04d.txt"
// (title on the first line, the text on the following lines). Names are GBK; a group or
// material name that could leave its folder is refused.
class MaterialLibrary {
public:
    static constexpr int kMaxMaterials = 1000;
    static constexpr std::uintmax_t kMaxGifBytes = 81 * 1024;  // a GIF must be shorter
    static constexpr std::size_t kMaxTextBytes = 20480;        // text read and kept

    struct Material {
        std::string file;   // "0001.jpg"
        std::string title;  // the text file's first line, or the file name when it has none
        std::string text;   // the following lines, each ended by CR LF
        bool hasTextFile = false;
    };

    struct AddResult {
        enum class Kind {
            Ok,
            Unsupported,  // not a picture: "不支持该文件类型:%s"
            Full,         // 1000 materials: "该组文件太多，不能超过%d."
            Failed,   // GIF too large, unreadable picture, write failure: "添加图片失败！"
            NoGroup,  // the group is not in the list
        };
        Kind kind = Kind::Failed;
        std::string file;  // the new material's file name
        bool ok() const { return kind == Kind::Ok; }
    };

    explicit MaterialLibrary(std::filesystem::path programFolder);

    // The group list, read from its file.
    LibraryGroups& Groups() { return m_groups; }
    const LibraryGroups& Groups() const { return m_groups; }
    void Load() { m_groups.Load(); }

    // A new group: the name checked, its folder created (an existing one is kept), the list
    // saved. Ok, or why not (Full also when the list cannot be written).
    LibraryGroups::GroupResult AddGroup(const std::string& name);
    // The group's folder to the trash and the list rewritten; false when either failed (the
    // group then stays listed).
    bool RemoveGroup(const std::string& name);
    // A new name keeps an existing folder of that name, or takes the old folder, or a new one.
    LibraryGroups::GroupResult RenameGroup(const std::string& oldName, const std::string& newName);

    // The group's folder; nullopt for a name that is not safe.
    std::optional<std::filesystem::path> GroupFolder(std::string_view group) const;

    // The group's pictures in the order the file system lists them (at most 1000).
    std::vector<std::string> List(std::string_view group) const;
    // The first number from 1 to 1000 with no "%04d.*" file at all; nullopt when none.
    std::optional<int> FreeNumber(std::string_view group) const;
    // True for a file name the library shows as a picture.
    static bool IsPictureName(std::string_view name);

    // Adds a picture file (GBK path): a GIF is copied when shorter than 81 KB; BMP and TIFF are
    // written as JPEG (".jpg"); other pictures are copied. With a title or text, its text file
    // is written too.
    AddResult Add(std::string_view group, const std::string& sourcePath, const std::string& title,
                  const std::string& text);
    // Writes the title and text; both empty removes the text file.
    bool Edit(std::string_view group, std::string_view file, const std::string& title,
              const std::string& text);
    // The picture and its text file go; false when the picture could not be removed.
    bool Remove(std::string_view group, std::string_view file);
    // The material with its title and text (read whole, up to 20 KB).
    std::optional<Material> Read(std::string_view group, std::string_view file) const;

private:
    std::filesystem::path m_folder;  // MMSSample
    LibraryGroups m_groups;
};

}  // namespace mervane
