/*
 * Runs the frameless, always-on-top notice window. The constructor sizes it from the background
 * picture and wires the OK button and a one-second timer. ShowAgain starts a 60-tick countdown
 * that OnTick runs down to a hide, and OnOk asks for the main window before hiding. Painting is
 * left to PaintNotice with the stored text, so SetText only stores the text and requests a
 * repaint.
 */
#include "gui/prompt_msg.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>

#include "gui/dialog_parts.h"

namespace mervane {

namespace {
constexpr int kCountdownSeconds = 60;
const QSize kPlainSize(300, 150);
}  // namespace

CPromptMsg::CPromptMsg(const QString& backgroundPath, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Zorvant-Mervane"));
    if (!backgroundPath.isEmpty()) m_background.load(backgroundPath);
    // A missing or unloadable picture leaves m_background null, so the window falls back to 300 by
    // 150.
    const QSize size = m_background.isNull() ? kPlainSize : m_background.size();
    setFixedSize(size);

    m_ok = new QPushButton(QString::fromUtf8("确定"), this);
    // The button sits 10 pixels in from the right and 8 from the bottom; on the 300 by 150 window
    // it spans x 210 to 290 and y 118 to 142.
    m_ok->setGeometry(size.width() - 90, size.height() - 32, 80, 24);
    connect(m_ok, &QPushButton::clicked, this, &CPromptMsg::OnOk);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CPromptMsg::OnTick);
}

void CPromptMsg::SetText(const QString& text) {
    m_text = text;
    update();
}

void CPromptMsg::ShowAgain() {
    show();
    raise();
    // A batch arriving while the countdown runs does not restart it, so the window still closes 60
    // seconds after it first appeared.
    if (!m_timer.isActive()) {
        m_secondsLeft = kCountdownSeconds;
        m_timer.start();
    }
}

void CPromptMsg::OnTick() {
    // The 60th timeout brings the count to 0, which stops the timer and hides the window.
    if (--m_secondsLeft > 0) return;
    m_timer.stop();
    hide();
}

void CPromptMsg::OnOk() {
    Q_EMIT mainWindowWanted();
    m_timer.stop();
    hide();
}

void CPromptMsg::paintEvent(QPaintEvent*) {
    QFont font;
    // A Song face as the notice always had, or the sans face of the rest of the program.
    font.setFamilies({QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(24);
    PaintNotice(*this, m_background, font, m_text);
}

void CPromptMsg::keyPressEvent(QKeyEvent* event) {
    // Escape must not dismiss the notice; only OK or the countdown does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPromptMsg::closeEvent(QCloseEvent* event) {
    m_timer.stop();
    QDialog::closeEvent(event);
}

}  // namespace mervane
