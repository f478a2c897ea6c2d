#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace mervane {

// The message detail window: a record, a received message or the call log as read-only text,
// beside the main window. Created hidden at start-up; the main window shows it and hands it
// its text. It can be dragged by its top band; Escape does not close it.
class CBrowseMsg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 473;
    static constexpr int kDragBand = 30;

    // backgroundPath: the window's picture ("Parameter/信息浏览.png"); plain without one.
    explicit CBrowseMsg(const QString& backgroundPath, QWidget* parent = nullptr);

    // The text to show; the clear button is there only for the call log.
    void ShowText(const QString& text, bool withClearButton);
    QString Text() const;
    // Right edge 40 pixels right of the main window's left edge, top 90 pixels below its top.
    void PlaceBeside(const QRect& mainWindow);

    QPlainTextEdit* Editor() const { return m_text; }
    QPushButton* CloseButton() const { return m_close; }
    QPushButton* ClearButton() const { return m_clear; }

Q_SIGNALS:
    void closedByUser();
    void clearClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPixmap m_background;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_clear = nullptr;
};

}  // namespace mervane
