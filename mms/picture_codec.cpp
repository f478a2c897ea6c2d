/*
 * Wraps QImageReader so a picture is measured and decoded as it is shown. The constructor reads
 * the stored size and whether the automatic transform turns the picture by 90 degrees. Read asks
 * the reader to scale during decoding. WriteJpeg writes at the shared quality and removes the file
 * when writing fails.
 */
#include "mms/picture_codec.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <system_error>

namespace mervane {

namespace {
QString QtPath(const std::filesystem::path& path) { return QString::fromStdString(path.native()); }
}  // namespace

PictureReader::PictureReader(const std::filesystem::path& path)
    : m_reader(std::make_unique<QImageReader>(QtPath(path))) {
    m_reader->setAutoTransform(true);
    const QSize stored = m_reader->size();
    // An unreadable file leaves m_shown at {0, 0}, which Read then refuses.
    if (stored.width() < 1 || stored.height() < 1) return;
    m_turned = m_reader->transformation().testFlag(QImageIOHandler::TransformationRotate90);
    // Example: stored 4000x3000 and turned, the picture is shown as 3000x4000.
    m_shown = m_turned ? PixelSize{stored.height(), stored.width()}
                       : PixelSize{stored.width(), stored.height()};
}

PictureReader::~PictureReader() = default;

QImage PictureReader::Read(PixelSize shown) {
    if (m_shown.width < 1 || shown.width < 1 || shown.height < 1) return {};
    // The scaled size applies before the orientation is.
    if (!(shown == m_shown))
        m_reader->setScaledSize(m_turned ? QSize(shown.height, shown.width)
                                         : QSize(shown.width, shown.height));
    return m_reader->read();
}

bool WriteJpeg(const QImage& picture, const std::filesystem::path& path) {
    QImageWriter writer(QtPath(path), "jpeg");
    writer.setQuality(kJpegQuality);
    if (writer.write(picture)) return true;
    std::error_code ec;
    // The error_code overload does not throw when no file was created.
    std::filesystem::remove(path, ec);
    return false;
}

}  // namespace mervane
