/*
 * A frameless tool window that shows a busy message over the main window while the core works
 * synchronously. Show stores the text, places the window over its owner, and forces a paint before
 * returning. paintEvent draws the background with the text in the font TextFont picks, shrinking
 * the size until every line fits. EnableStop adds a button that only raises a flag, which the
 * running work reads through StopRequested.
 */
#include "gui/init_device.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPushButton>

#include "gui/dialog_parts.h"

namespace mervane {

namespace {
const QSize kPlainSize(420, 120);
constexpr int kTextPixels = 32;
constexpr int kSmallestTextPixels = 12;
constexpr int kMargin = 16;  // PaintNotice's text inset
}

CInitDevice::CInitDevice(const QString& backgroundPath, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    // With an empty path, or a picture that fails to load, the pixmap stays null and the window
    // takes the plain 420×120 size.
    if (!backgroundPath.isEmpty()) m_background.load(backgroundPath);
    setFixedSize(m_background.isNull() ? kPlainSize : m_background.size());
}

void CInitDevice::Show(const QString& text) {
    m_text = text;
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        // The window's top-left goes a quarter of the way across and half way down the owner's
        // frame. An 800×600 frame at (100,100), for example, puts it at (300,400).
        move(frame.left() + frame.width() / 4, frame.top() + frame.height() / 2);
    }
    show();
    raise();
    // The caller goes straight into synchronous work: get the window mapped and painted now.
    // User input stays queued until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

void CInitDevice::Hide() { hide(); }

void CInitDevice::EnableStop() {
    auto* stop = new QPushButton(QStringLiteral("停止发送"), this);
    stop->adjustSize();
    stop->move(width() - stop->width() - 8, height() - stop->height() - 8);
    // The click sets only the flag; the work sees it when it next calls StopRequested. The button
    // is then disabled, so later clicks change nothing.
    connect(stop, &QPushButton::clicked, this, [this, stop] {
        m_stopRequested = true;
        stop->setText(QStringLiteral("正在停止..."));
        stop->setEnabled(false);
    });
    stop->show();
}

QFont CInitDevice::TextFont() const {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setBold(true);
    const QStringList lines = m_text.split('\n');
    // Tries sizes from 32 px down to 12 px and keeps the first at which all lines fit. In the
    // plain 420×120 window, the lines must total at most 104 px in height and each be at most 388
    // px wide. If no size fits, the font is left at 12 px.
    for (int pixels = kTextPixels; pixels >= kSmallestTextPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        bool fits = metrics.lineSpacing() * lines.size() <= height() - kMargin;
        for (const QString& line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= width() - 2 * kMargin;
        if (fits) break;
    }
    return font;
}

void CInitDevice::paintEvent(QPaintEvent*) { PaintNotice(*this, m_background, TextFont(), m_text); }

}  // namespace mervane
