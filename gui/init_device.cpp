#include "gui/init_device.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>

namespace mervane {

namespace {
const QSize kPlainSize(420, 120);
}

CInitDevice::CInitDevice(const QString& backgroundPath, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    if (!backgroundPath.isEmpty()) m_background.load(backgroundPath);
    setFixedSize(m_background.isNull() ? kPlainSize : m_background.size());
}

void CInitDevice::Show(const QString& text) {
    m_text = text;
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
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

void CInitDevice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull()) {
        painter.fillRect(rect(), QColor(0xF4, 0xF6, 0xF8));
        painter.setPen(QColor(0xA0, 0xA8, 0xB0));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
        painter.drawPixmap(0, 0, m_background);
    }
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(32);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(16, 16, width() - 16, height() - 16), Qt::AlignLeft | Qt::AlignTop,
                     m_text);
}

}  // namespace mervane
