#pragma once

#include <QImage>
#include <filesystem>
#include <memory>

class QImageReader;

namespace mervane {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// Reads a picture file as it is meant to be shown: its EXIF orientation applied, and decoded
// straight to the size asked for where the format allows (a large JPEG is never held at full
// size). Any format Qt's image plug-ins read.
class PictureReader {
public:
    explicit PictureReader(const std::filesystem::path& path);
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // The size as shown; {0, 0} when the file is not a picture that can be read.
    PixelSize ShownSize() const { return m_shown; }
    // The picture at `shown` (its own size when equal); a null image when it cannot be decoded.
    QImage Read(PixelSize shown);

private:
    std::unique_ptr<QImageReader> m_reader;
    bool m_turned = false;  // stored turned by 90 degrees: width and height swap when shown
    PixelSize m_shown;
};

// JPEG quality of every picture this program writes.
inline constexpr int kJpegQuality = 75;

// Writes the picture as JPEG; false (and no file left behind) when that fails.
bool WriteJpeg(const QImage& picture, const std::filesystem::path& path);

}  // namespace mervane
