/*
 * Measures a picture against the settings' box and either keeps the source file or writes a scaled
 * JPEG. PrepareImage gets the shown size from PictureReader and uses FitSize only when the picture
 * exceeds the box. Both paths decode at the target size, so an unreadable picture is refused
 * before any file size is taken.
 */
#include "mms/prepare_image.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace mervane {

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Both sides must fit: 300x100 does not fit a 176x220 box.
bool Fits(PixelSize size, PixelSize box) {
    return size.width <= box.width && size.height <= box.height;
}

}  // namespace

PixelSize FitSize(PixelSize size, PixelSize box) {
    const float fx = static_cast<float>(size.width) / static_cast<float>(box.width);
    const float fy = static_cast<float>(size.height) / static_cast<float>(box.height);
    // The larger ratio decides: 352x220 in 176x220 gives fx 2 and fy 1, so t is 2 and the result
    // is 176x110.
    const double t = fx >= fy ? fx : fy;
    return {std::max(1, static_cast<int>(size.width / t)),
            std::max(1, static_cast<int>(size.height / t))};
}

std::filesystem::path JpegPath(const std::filesystem::path& path) {
    // Only the compared copy is lowered, so a ".JPG" path is returned as written.
    if (LowerAscii(path.extension().string()) == ".jpg") return path;
    std::filesystem::path jpeg = path;
    return jpeg.replace_extension(".jpg");
}

std::optional<PreparedImage> PrepareImage(const std::filesystem::path& source,
                                          const std::filesystem::path& output,
                                          const PictureSettings& settings) {
    PictureReader reader(source);
    const PixelSize size = reader.ShownSize();
    if (size.width < 1) return std::nullopt;
    // Keeps FitSize from dividing by zero when the settings were not bounded by FromStored.
    const PixelSize box{std::max(1, settings.width), std::max(1, settings.height)};
    const bool fits = Fits(size, box);
    const PixelSize target = fits ? size : FitSize(size, box);

    if (!settings.autoCompress || fits ||
        LowerAscii(source.string()).find(".gif") != std::string::npos) {
        // Decoded only to be sure it can be; a large picture is decoded small.
        if (reader.Read(target).isNull()) return std::nullopt;
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(source, ec);
        // An empty file is refused, which keeps PreparedImage::bytes above 0.
        if (ec || bytes == 0) return std::nullopt;
        return PreparedImage{source, size.width, size.height, bytes, false};
    }

    const QImage picture = reader.Read(target);
    if (picture.isNull()) return std::nullopt;
    // The written file always ends in .jpg, whatever extension output has.
    const std::filesystem::path written = JpegPath(output);
    if (!WriteJpeg(picture, written)) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(written, ec);
    if (ec || bytes == 0) {
        // The empty output is removed so no file stays behind.
        std::filesystem::remove(written, ec);
        return std::nullopt;
    }
    return PreparedImage{written, picture.width(), picture.height(), bytes, true};
}

}  // namespace mervane
