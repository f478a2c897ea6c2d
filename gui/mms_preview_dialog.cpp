/*
 * Shows an MMS preview in a modal, borderless, phone-shaped window: a background picture, or a
 * drawn grey face when there is none, with a read-only text browser at a fixed rectangle. The
 * constructor fills the browser from the form's pieces in order. Text gets its web addresses made
 * into links, and pictures become named document resources inserted at the end, with a QMovie
 * keeping multi-frame ones current. The mouse handlers drag the window by its top band and accept
 * it on a click inside the close rectangle.
 */
#include "gui/mms_preview_dialog.h"

#include <QFont>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "gui/text.h"

namespace mervane {

namespace {
const QSize kWindowSize(260, 448);
const QRect kBodyRect(15, 54, 232, 344);
// QRect::contains counts x from 106 to 153 and y from 402 to 429 as inside.
const QRect kCloseButton(106, 402, 48, 28);  // right and bottom edges excluded
constexpr int kDragBandHeight = 65;

// Addresses in the text become links, as the body detects them.
const QRegularExpression kLink(QStringLiteral(R"((?:https?://|www\.)[^\s<>"]+)"));
}  // namespace

CBrowseMms::CBrowseMms(const MmsPreviewForm& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Zorvant-Mervane"));
    setFixedSize(kWindowSize);
    // An empty path or a failed load leaves the pixmap null, which makes paintEvent draw the
    // fallback face.
    if (!form.background.empty()) m_background.load(FromGbk(form.background));

    m_body = new QTextBrowser(this);
    m_body->setObjectName(QStringLiteral("ctl%1").arg(kBody));
    m_body->setGeometry(kBodyRect);
    m_body->setOpenExternalLinks(true);
    QFont font(QString::fromUtf8("宋体"));
    font.setPointSize(10);
    m_body->setFont(font);
    m_body->document()->setDefaultFont(font);

    for (const MmsPreviewPiece& piece : form.pieces) {
        // A piece with a picture shows only the picture; its text is dropped.
        if (!piece.picture.empty()) AppendPicture(FromGbk(piece.picture));
        else AppendText(FromGbk(piece.text));
    }
    m_body->setReadOnly(true);
    m_body->moveCursor(QTextCursor::Start);
}

CBrowseMms::~CBrowseMms() = default;

void CBrowseMms::AppendText(const QString& text) {
    QTextCursor cursor(m_body->document());
    cursor.movePosition(QTextCursor::End);
    const QString plain = QString(text).remove(QChar('\r'));
    // Inserting with an explicit default format keeps the text after a link from taking on the
    // link's format.
    QTextCharFormat normal;
    qsizetype at = 0;
    for (auto it = kLink.globalMatch(plain); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cursor.insertText(plain.mid(at, m.capturedStart() - at), normal);
        QTextCharFormat link;
        const QString address = m.captured();
        link.setAnchor(true);
        link.setAnchorHref(address.startsWith(QStringLiteral("www.")) ? "http://" + address : address);
        link.setForeground(Qt::blue);
        link.setFontUnderline(true);
        cursor.insertText(address, link);
        at = m.capturedEnd();
    }
    cursor.insertText(plain.mid(at), normal);
}

void CBrowseMms::AppendPicture(const QString& path) {
    // Names come from the count so far, giving mmspicture:0, mmspicture:1 and so on, each unique
    // within one dialog.
    const QString name = QStringLiteral("mmspicture:%1").arg(m_pictureNames.size());
    QTextDocument* document = m_body->document();
    auto movie = std::make_unique<QMovie>(path);
    // Only valid movies with more than one frame animate; jumping to frame 0 gives a first pixmap
    // to show before playback starts.
    if (movie->isValid() && movie->frameCount() > 1) {
        movie->jumpToFrame(0);
        document->addResource(QTextDocument::ImageResource, QUrl(name), movie->currentPixmap());
        QMovie* playing = movie.get();
        // Re-adding the resource under the same name and repainting the viewport makes the inline
        // image show each new frame; the movie lives in m_movies for the dialog's lifetime.
        connect(playing, &QMovie::frameChanged, this, [this, document, name, playing] {
            document->addResource(QTextDocument::ImageResource, QUrl(name), playing->currentPixmap());
            m_body->viewport()->update();
        });
        playing->start();
        m_movies.push_back(std::move(movie));
    } else {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        document->addResource(QTextDocument::ImageResource, QUrl(name), reader.read());
    }
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(name);
    m_pictureNames.push_back(name);
}

void CBrowseMms::Run(QWidget* parent, const MmsPreviewForm& form) {
    CBrowseMms dialog(form, parent);
    if (parent) dialog.move(parent->x() + 540, parent->y() + 100);
    dialog.exec();
}

void CBrowseMms::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_background.isNull()) {
        painter.drawPixmap(0, 0, m_background);
        return;
    }
    // Without its picture the window is a plain phone with the close button drawn in.
    painter.fillRect(rect(), QColor(0x33, 0x33, 0x33));
    painter.setPen(Qt::white);
    painter.drawRoundedRect(kCloseButton, 4, 4);
    painter.drawText(kCloseButton, Qt::AlignCenter, QString::fromUtf8("关闭"));
}

void CBrowseMms::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint p = event->position().toPoint();
    m_closePressed = kCloseButton.contains(p);
    m_dragging = p.y() < kDragBandHeight;
    // Keeping the grab point's offset from the frame corner lets mouseMoveEvent move the window
    // without it jumping under the cursor.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CBrowseMms::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) move(event->globalPosition().toPoint() - m_dragOffset);
}

void CBrowseMms::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Closing needs both the press and the release inside the rectangle; pressing there and
    // releasing outside cancels the close.
    const bool close = m_closePressed && kCloseButton.contains(event->position().toPoint());
    m_dragging = false;
    m_closePressed = false;
    if (close) accept();
}

}  // namespace mervane
