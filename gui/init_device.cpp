#include "gui/init_device.h"

#include <QCoreApplication>
#include <QFont>
#include <QPushButton>

#include "gui/dialog_parts.h"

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

void CInitDevice::EnableStop() {
    auto* stop = new QPushButton(QStringLiteral("停止发送"), this);
    stop->adjustSize();
    stop->move(width() - stop->width() - 8, height() - stop->height() - 8);
    connect(stop, &QPushButton::clicked, this, [this, stop] {
        m_stopRequested = true;
        stop->setText(QStringLiteral("正在停止..."));
        stop->setEnabled(false);
    });
    stop->show();
}

void CInitDevice::paintEvent(QPaintEvent*) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(32);
    font.setBold(true);
    PaintNotice(*this, m_background, font, m_text);
}

}  // namespace mervane
