/*
 * Names the files of the temporary folder: each frame's fixed picture name, fresh unused names
 * found by counting up a suffix, and the bitmap written for a pasted image.
 */
#include "mms/frame_temp_files.h"

#include <climits>

#include <QImage>
#include <QString>

#include "common/files.h"

namespace mervane::tempfiles {

std::filesystem::path FramePicture(const std::filesystem::path& tempFolder, int frameNumber) {
    return tempFolder / ("TempImage" + std::to_string(frameNumber) + ".jpg");
}

std::filesystem::path FreshFile(const std::filesystem::path& tempFolder, std::string_view stem,
                                std::string_view extension) {
    std::filesystem::path file = tempFolder / (std::string(stem) + std::string(extension));
    // This only tests existence and creates nothing. Two calls made before anything is written
    // therefore return the same name.
    for (int n = 2; files::FileExists(file); ++n)
        file = tempFolder / (std::string(stem) + "-" + std::to_string(n) + std::string(extension));
    return file;
}

std::optional<std::filesystem::path> SaveClipboardBitmap(std::string_view imageBytes,
                                                         const std::filesystem::path& tempFolder) {
    QImage image;
    // QImage::loadFromData takes an int length, so more than INT_MAX bytes are refused before the
    // cast.
    if (imageBytes.size() > static_cast<std::size_t>(INT_MAX) || !image.loadFromData(reinterpret_cast<const uchar*>(imageBytes.data()),
                            static_cast<int>(imageBytes.size())))
        return std::nullopt;
    const std::filesystem::path file = FreshFile(tempFolder, "Clipboard", ".bmp");
    if (!image.save(QString::fromStdString(file.string()), "BMP")) {
        // A failed save may leave a partial file behind. It is removed so the name is free again.
        files::DeleteTree(file);
        return std::nullopt;
    }
    return file;
}

}  // namespace mervane::tempfiles
