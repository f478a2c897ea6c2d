/*
 * Gives the document's parts on disk to the reader of a document. Resolve turns a value into a GBK
 * path that must lie inside the program folder. The other methods take such a path to a file size,
 * the leading bytes, a picture size, a sound length, or a copy in the same folder. Failures come
 * back as nullopt, 0 or false; the error_code overloads report errors without throwing.
 */
#include "mms/file_system_parts.h"

#include <fstream>
#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "mms/gbk_path.h"
#include "mms/picture_codec.h"
#include "mms/sound_length.h"

namespace mervane {

namespace fs = std::filesystem;

std::optional<std::string> FileSystemParts::Resolve(std::string_view documentFolder,
                                                    std::string_view value) {
    // A value with no folder in it lies in the document's folder; any other is taken as it
    // stands, and either must stay inside the program folder.
    const std::string candidate = files::FsPath(value).is_absolute()
                                      ? std::string(value)
                                      : gbkpath::Join(documentFolder, value);
    // ResolveInside gives nothing for a path that falls outside the program folder, and the value
    // is then treated as absent.
    auto inside = files::ResolveInside(m_programFolder, candidate);
    if (!inside) return std::nullopt;
    return files::GbkName(*inside);
}

std::optional<std::uint64_t> FileSystemParts::Length(const std::string& path) {
    std::error_code ec;
    const fs::path file = files::FsPath(path);
    // A folder, a missing path or any other non-regular entry gives nullopt rather than a size.
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::optional<std::string> FileSystemParts::Read(const std::string& path, std::size_t maxBytes) {
    std::ifstream in(files::FsPath(path), std::ios::binary);
    if (!in) return std::nullopt;
    // At most maxBytes are read. A shorter file is trimmed to the byte count actually read, so
    // reaching the end of the file early is not a failure; only bad() is.
    std::string bytes(maxBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::optional<std::pair<int, int>> FileSystemParts::PictureSize(const std::string& path) {
    const PixelSize size = PictureReader(files::FsPath(path)).ShownSize();
    // A width or height below 1 counts as no picture.
    if (size.width < 1 || size.height < 1) return std::nullopt;
    return std::pair{size.width, size.height};
}

int FileSystemParts::SoundLengthSeconds(const std::string& path) {
    const SoundLength length = MeasureSoundLength(files::FsPath(path));
    // A sound whose length is not measured counts as 0 seconds.
    return length.kind == SoundLength::Kind::Measured ? SoundSeconds(length.milliseconds) : 0;
}

bool FileSystemParts::CopyBeside(const std::string& path, std::string_view newName) {
    const fs::path from = files::FsPath(path);
    return files::CopyFile(from, from.parent_path() / files::FsPath(newName), false);
}

}  // namespace mervane
