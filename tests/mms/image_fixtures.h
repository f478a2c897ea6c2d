#pragma once

#include <unistd.h>

#include <QImage>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "mms/picture_codec.h"

// Pictures for the picture tests, drawn and written on the spot.
namespace mervane::test {

class ScratchFolder {
public:
    ScratchFolder() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("mervane_mms_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A picture whose left half is red and right half blue, so scaling and turning can be told.
inline QImage HalvesPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, x < width / 2 ? 0xFFFF0000 : 0xFF0000FF);
    return picture;
}

inline std::filesystem::path WritePicture(const std::filesystem::path& path, int width, int height,
                                          const char* format) {
    HalvesPicture(width, height).save(QString::fromStdString(path.native()), format);
    return path;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A JPEG with an EXIF orientation tag (6: the camera was turned; show it turned 90 degrees).
inline std::filesystem::path WriteTurnedJpeg(const std::filesystem::path& path, int width,
                                             int height) {
    WritePicture(path, width, height, "JPEG");
    const std::string jpeg = ReadBytes(path);
    const std::string tiff(
        "MM\0\x2A\0\0\0\x08"
        "\0\x01"                              // one entry
        "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"  // Orientation, SHORT, 6
        "\0\0\0\0",
        26);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = body.size() + 2;
    const std::string app1 = std::string("\xFF\xE1") + static_cast<char>(length >> 8) +
                             static_cast<char>(length & 0xFF) + body;
    WriteBytes(path, jpeg.substr(0, 2) + app1 + jpeg.substr(2));
    return path;
}

// A GIF of a single pixel on a screen of width x height: large to the eye, small to write.
inline std::filesystem::path WriteGif(const std::filesystem::path& path, int width, int height) {
    const auto le16 = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    const std::string gif = "GIF89a" + le16(width) + le16(height) +
                            std::string(
                                "\x80\0\0\xFF\xFF\xFF\0\0\0"
                                "\x2C\0\0\0\0\x01\0\x01\0\0"
                                "\x02\x02\x44\x01\0\x3B",
                                25);
    WriteBytes(path, gif);
    return path;
}

// The picture's size as shown.
inline QSize StoredSize(const std::filesystem::path& path) {
    const PixelSize size = PictureReader(path).ShownSize();
    return {size.width, size.height};
}

// A JPEG file, by its start-of-image marker.
inline bool IsJpeg(const std::filesystem::path& path) {
    return ReadBytes(path).starts_with("\xFF\xD8\xFF");
}

}  // namespace mervane::test
