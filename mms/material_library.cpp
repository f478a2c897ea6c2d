/*
 * Keeps a library of picture materials in the program folder's "MMSSample": one subfolder per
 * group, with the groups listed in "mmssamplegroup.ini" through m_groups. A material is a file
 * named by a four-digit number, plus an optional ".txt" with the same stem. That file's first line
 * is the title and the rest is the text. Adding a material takes the lowest free number,
 * re-encodes BMP and TIFF as JPEG and caps GIF size. The text file is written last, and the
 * picture is removed when that write fails.
 */
#include "mms/material_library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "mms/gbk_path.h"
#include "mms/picture_codec.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

// These are the limits for a listed picture name: at most 32 bytes in all, a stem of at most 16
// bytes, and at most 4 characters after the dot.
constexpr std::size_t kMaxListedNameBytes = 32;
constexpr std::size_t kMaxStemBytes = 16;
constexpr std::size_t kMaxExtensionChars = 4;

GroupListFormat MaterialGroupFormat() {
    GroupListFormat format;
    format.section = "图片组";
    return format;
}

std::string Lower(std::string_view text) { return gbk::FoldCaseAscii(text); }

// The material's base name: "0007" of "0007.jpg".
std::string Stem(std::string_view file) {
    return std::string(file.substr(0, file.size() - gbkpath::Extension(file).size()));
}

std::string NumberedName(int number, std::string_view extension) {
    char stem[16];
    // %04d pads the number to four digits, so 7 with ".jpg" gives "0007.jpg".
    std::snprintf(stem, sizeof stem, "%04d", number);
    return stem + std::string(extension);
}

bool IsFourDigits(std::string_view stem) {
    // Only a stem of exactly four ASCII digits is a material number, so "12.jpg" and "00012.jpg"
    // take no number.
    return stem.size() == 4 && std::all_of(stem.begin(), stem.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

}  // namespace

MaterialLibrary::MaterialLibrary(fs::path programFolder)
    : m_folder(std::move(programFolder) / "MMSSample"),
      m_groups(m_folder / "mmssamplegroup.ini", MaterialGroupFormat()) {}

std::optional<fs::path> MaterialLibrary::GroupFolder(std::string_view group) const {
    // An unsafe group name gets no folder, and every caller treats that as failure.
    if (!files::IsSafeName(group)) return std::nullopt;
    return m_folder / files::FsPath(group);
}

LibraryGroups::GroupResult MaterialLibrary::AddGroup(const std::string& name) {
    // Checked before the folder is named: only a safe name has one.
    if (const auto check = m_groups.CheckNewGroup(name); check != LibraryGroups::NameCheck::Ok)
        return {LibraryGroups::GroupChange::Refused, check};
    return m_groups.AddWithFile(name, *GroupFolder(name), LibraryGroups::GroupStore::Folder);
}

bool MaterialLibrary::RemoveGroup(const std::string& name) {
    const auto index = m_groups.Find(name);
    if (!index) return false;
    // The group's folder goes to the trash before the list changes, and a failed move keeps the
    // group. A folder that does not exist does not block the removal.
    if (const auto folder = GroupFolder(m_groups.Name(*index));
        folder && files::FileExists(*folder) && !files::MoveToTrash(*folder))
        return false;
    const std::string removed = m_groups.Name(*index);
    m_groups.Remove(*index);
    // When the list cannot be saved, the name is appended back so the list in memory still holds
    // it. It goes at the end, not in its old place.
    if (m_groups.Save()) return true;
    m_groups.Append(removed);
    return false;
}

LibraryGroups::GroupResult MaterialLibrary::RenameGroup(const std::string& oldName,
                                                        const std::string& newName) {
    const auto index = m_groups.Find(oldName);
    // An unknown old name is refused and reported as NameCheck::Empty.
    if (!index) return {LibraryGroups::GroupChange::Refused, LibraryGroups::NameCheck::Empty};
    if (const auto check = m_groups.CheckRename(newName); check != LibraryGroups::NameCheck::Ok)
        return {LibraryGroups::GroupChange::Refused, check};
    const auto source = GroupFolder(m_groups.Name(*index));
    // An old name that has no folder because it is unsafe is refused as Unsafe.
    if (!source) return {LibraryGroups::GroupChange::Refused, LibraryGroups::NameCheck::Unsafe};
    return m_groups.RenameWithFile(*index, newName, *source, *GroupFolder(newName),
                                   LibraryGroups::GroupStore::Folder);
}

bool MaterialLibrary::IsPictureName(std::string_view name) {
    static constexpr std::string_view kPictures[] = {".tif",  ".gif",  ".jpg", ".png",
                                                     ".jpeg", ".tiff", ".bmp"};
    const std::string_view extension = gbkpath::Extension(name);
    // The tests run in order: the whole name is at most 32 bytes, an extension is present, the
    // stem is at most 16 bytes, and the extension is at most 4 characters after the dot.
    // "photo.jpeg" passes, while "a.jpeg2" fails on the last test.
    if (name.size() > kMaxListedNameBytes || extension.empty() ||
        name.size() - extension.size() > kMaxStemBytes || extension.size() - 1 > kMaxExtensionChars)
        return false;
    const std::string lower = Lower(extension);
    // The comparison is made in lower case, so ".JPG" is accepted.
    return std::find(std::begin(kPictures), std::end(kPictures), lower) != std::end(kPictures);
}

std::vector<std::string> MaterialLibrary::List(std::string_view group) const {
    std::vector<std::string> names;
    const auto folder = GroupFolder(group);
    if (!folder) return names;
    std::error_code ec;
    // The scan stops after kMaxMaterials names or at the first directory error and returns what it
    // has gathered, in the directory's own order.
    for (fs::directory_iterator it(*folder, ec), end;
         !ec && it != end && names.size() < static_cast<std::size_t>(kMaxMaterials);
         it.increment(ec)) {
        // Subfolders and other non-regular entries are skipped.
        if (!it->is_regular_file(ec)) continue;
        std::string name = files::GbkName(it->path().filename());
        if (IsPictureName(name)) names.push_back(std::move(name));
    }
    return names;
}

std::optional<int> MaterialLibrary::FreeNumber(std::string_view group) const {
    const auto folder = GroupFolder(group);
    if (!folder) return std::nullopt;
    // Any file of a number takes it: a leftover "0002.txt" would give a new picture its text.
    std::set<int> taken;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string stem = Stem(files::GbkName(it->path().filename()));
        if (IsFourDigits(stem)) taken.insert(std::stoi(stem));
    }
    // This returns the lowest number from 1 that no file takes, so with 0001 and 0003 present it
    // picks 2. It gives nullopt when every number up to kMaxMaterials is taken.
    for (int number = 1; number <= kMaxMaterials; ++number)
        if (!taken.count(number)) return number;
    return std::nullopt;
}

MaterialLibrary::AddResult MaterialLibrary::Add(std::string_view group,
                                                const std::string& sourcePath,
                                                const std::string& title, const std::string& text) {
    AddResult result;
    const auto folder = GroupFolder(group);
    // Adding needs both a folder for the name and a listed group.
    if (!folder || !m_groups.Find(group)) {
        result.kind = AddResult::Kind::NoGroup;
        return result;
    }
    std::string extension = Lower(gbkpath::Extension(sourcePath));
    // The "x" gives the extension a stem, so only the extension's own checks decide. A source with
    // no extension yields just "x" and is refused.
    if (!IsPictureName("x" + extension)) {
        result.kind = AddResult::Kind::Unsupported;
        return result;
    }
    // BMP and TIFF are stored re-encoded as JPEG under a .jpg name. Other kinds keep their
    // extension, folded to lower case.
    const bool toJpeg = extension == ".bmp" || extension == ".tif" || extension == ".tiff";
    if (toJpeg) extension = ".jpg";
    // The group folder is created on first use. If that fails, the result is returned with its
    // kind left at its default.
    if (!files::DirExists(*folder) && !files::MakeDir(*folder)) return result;
    const auto number = FreeNumber(group);
    if (!number) {
        result.kind = AddResult::Kind::Full;
        return result;
    }
    const std::string file = NumberedName(*number, extension);
    const fs::path source = files::FsPath(sourcePath);
    const fs::path target = *folder / files::FsPath(file);

    std::error_code ec;
    // A GIF is copied byte for byte, and only when it is smaller than kMaxGifBytes.
    if (extension == ".gif") {
        const std::uintmax_t bytes = fs::file_size(source, ec);
        if (ec || bytes >= kMaxGifBytes || !files::CopyFile(source, target, false)) return result;
    } else if (toJpeg) {
        PictureReader reader(source);
        // The picture is decoded at the size the reader reports as shown, then written as JPEG.
        const QImage image = reader.Read(reader.ShownSize());
        if (image.isNull() || !WriteJpeg(image, target)) return result;
    } else if (!files::CopyFile(source, target, false)) {
        return result;
    }
    // The text file is written only when a title or text is given. If that write fails, the new
    // picture is removed so its number does not hold a picture without the text asked for.
    if ((!title.empty() || !text.empty()) && !Edit(group, file, title, text)) {
        fs::remove(target, ec);
        return result;
    }
    result.kind = AddResult::Kind::Ok;
    result.file = file;
    return result;
}

bool MaterialLibrary::Edit(std::string_view group, std::string_view file, const std::string& title,
                           const std::string& text) {
    const auto folder = GroupFolder(group);
    if (!folder || !files::IsSafeName(file)) return false;
    const fs::path textFile = *folder / files::FsPath(Stem(file) + ".txt");
    // An empty title and empty text mean no text file, so an existing one is removed. fs::remove
    // sets no error for a missing file, so that case still returns true.
    if (title.empty() && text.empty()) {
        std::error_code ec;
        fs::remove(textFile, ec);
        return !ec;
    }
    // An empty title is written as one space so the first line stays the title line. A title of ""
    // with the text "hi" gives " \r\nhi\r\n".
    return files::AtomicReplace(textFile, (title.empty() ? " " : title) + "\r\n" + text + "\r\n");
}

bool MaterialLibrary::Remove(std::string_view group, std::string_view file) {
    const auto folder = GroupFolder(group);
    if (!folder || !files::IsSafeName(file)) return false;
    std::error_code ec;
    // The picture itself must be removed, and a missing picture gives false. Its text file is then
    // removed if present, with errors ignored.
    if (!fs::remove(*folder / files::FsPath(file), ec) || ec) return false;
    fs::remove(*folder / files::FsPath(Stem(file) + ".txt"), ec);
    return true;
}

std::optional<MaterialLibrary::Material> MaterialLibrary::Read(std::string_view group,
                                                               std::string_view file) const {
    const auto folder = GroupFolder(group);
    if (!folder || !files::IsSafeName(file) || !files::FileExists(*folder / files::FsPath(file)))
        return std::nullopt;
    Material material;
    material.file = file;
    // Without a text file, the title is the file name and the text stays empty.
    material.title = file;
    const auto bytes = files::ReadFile(*folder / files::FsPath(Stem(file) + ".txt"));
    if (!bytes) return material;
    material.hasTextFile = true;
    std::string_view rest(*bytes);
    std::size_t end = rest.find('\n');
    std::string_view first = rest.substr(0, end);
    if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
    // The title is the first line without its CR; the text starts on the following line.
    material.title = first;
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // The text: every following line with its line break, up to what the editor holds.
    while (!rest.empty() && material.text.size() < kMaxTextBytes) {
        end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Every line ends in CR LF whatever it ended in within the file, the last line included.
        material.text.append(line).append("\r\n");
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    // The loop can overshoot by one line, so the text is cut back to kMaxTextBytes with gbk::Cut.
    material.text = gbk::Cut(material.text, kMaxTextBytes);
    return material;
}

}  // namespace mervane
