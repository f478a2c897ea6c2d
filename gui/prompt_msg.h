#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QTimer>

class QPushButton;

namespace mervane {

// The notice window for newly received messages: created hidden at start-up, shown again for
// each batch, and closing itself after a minute.
class CPromptMsg : public QDialog {
    Q_OBJECT
public:
    // backgroundPath: the picture the window is drawn on and takes its size from; without a
    // loadable picture the window is plain.
    explicit CPromptMsg(const QString& backgroundPath, QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // Shows the window again and, unless it is already counting, starts the 60-second countdown.
    void ShowAgain();

    bool CountdownRunning() const { return m_timer.isActive(); }
    int SecondsLeft() const { return m_secondsLeft; }
    QPushButton* OkButton() const { return m_ok; }

Q_SIGNALS:
    // The OK button asks for the main window to come to the front.
    void mainWindowWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnTick();
    void OnOk();

    QPixmap m_background;
    QString m_text;
    QTimer m_timer;
    int m_secondsLeft = 0;
    QPushButton* m_ok = nullptr;
};

}  // namespace mervane
