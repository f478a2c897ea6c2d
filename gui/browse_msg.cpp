/*
 * Implements the frameless tool window that shows read-only message text. The main window hands it
 * text through ShowText and places it with PlaceBeside. It reports both its close button and a
 * window close through closedByUser. Its face is either the picture loaded at construction or a
 * plain bordered panel.
 */
#include "gui/browse_msg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>

namespace mervane {

CBrowseMsg::CBrowseMsg(const QString& backgroundPath, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Zorvant-Mervane"));
    if (!backgroundPath.isEmpty()) m_background.load(backgroundPath);
    setFixedSize(kWidth, kHeight);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("ctl1090"));
    m_text->setReadOnly(true);
    m_text->setGeometry(7, 34, 260, 360);

    m_clear = new QPushButton(QString::fromUtf8("清除"), this);
    m_clear->setGeometry(100, 442, 70, 24);
    m_clear->hide();
    connect(m_clear, &QPushButton::clicked, this, &CBrowseMsg::clearClicked);

    m_close = new QPushButton(QString::fromUtf8("关闭"), this);
    m_close->setGeometry(180, 442, 70, 24);
    // The close button only hides the window, so it stays alive for the next ShowText.
    connect(m_close, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT closedByUser();
    });
}

void CBrowseMsg::ShowText(const QString& text, bool withClearButton) {
    // The text is only replaced when it differs, so repeating the same text leaves the editor's
    // contents untouched.
    if (m_text->toPlainText() != text) m_text->setPlainText(text);
    m_clear->setVisible(withClearButton);
}

QString CBrowseMsg::Text() const { return m_text->toPlainText(); }

void CBrowseMsg::PlaceBeside(const QRect& mainWindow) {
    // Example: with the main window's left edge at 500, x is 500 + 40 - 280 = 260, so this window
    // spans 260 to 540.
    move(mainWindow.left() + 40 - kWidth, mainWindow.top() + 90);
}

void CBrowseMsg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_background.isNull()) {
        // The picture is scaled to the whole window rect.
        p.drawPixmap(rect(), m_background);
        return;
    }
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CBrowseMsg::keyPressEvent(QKeyEvent* event) {
    // Swallowing Escape keeps QDialog from rejecting and closing the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBrowseMsg::mousePressEvent(QMouseEvent* event) {
    // Only a left press in the top 30 pixels starts a system move; if the platform refuses the
    // move, the press goes on to QDialog as usual.
    if (event->button() == Qt::LeftButton && event->position().y() < kDragBand && windowHandle() &&
        windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CBrowseMsg::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    Q_EMIT closedByUser();
}

}  // namespace mervane
