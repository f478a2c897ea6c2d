#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "mms/picture_codec.h"
#include "mms/picture_settings.h"

namespace mervane {

// The size a picture of `size` takes when scaled down to fit `box`, keeping its proportions:
// the ratio of the deciding side is held as a 32-bit float, so that side often comes out one
// pixel short of the box. Each side is at least 1 pixel. The caller has checked that the
// picture does not already fit.
PixelSize FitSize(PixelSize size, PixelSize box);

// The path with its extension replaced by ".jpg" unless it already ends in ".jpg" (any case):
// a picture written as JPEG is always named so.
std::filesystem::path JpegPath(const std::filesystem::path& path);

struct PreparedImage {
    std::filesystem::path path;  // the file to use: the source itself or the written output
    int width = 0;
    int height = 0;
    std::uintmax_t bytes = 0;  // the file's length, never 0
    bool scaled = false;       // true when a new picture was written to `path`
};

// Prepares a picture for a frame. The source is used unchanged when automatic compression is
// off, when it already fits the settings' size, or when its path contains ".gif" (animations
// are kept); otherwise it is scaled to FitSize and written as JPEG to JpegPath(output). The
// output is the caller's own file (a fresh temporary name): the frame's current picture is never
// touched here, so the caller replaces it only once its own checks have passed.
// The picture is decoded at about the target size, never in full, and its EXIF orientation is
// applied. nullopt when the source cannot be read or the output cannot be written (a partly
// written output is removed).
std::optional<PreparedImage> PrepareImage(const std::filesystem::path& source,
                                          const std::filesystem::path& output,
                                          const PictureSettings& settings);

}  // namespace mervane
