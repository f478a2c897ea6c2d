#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace mervane {

// The busy window of long operations. The core runs its work synchronously right after showing
// it, so Show() paints before it returns.
class CInitDevice : public QWidget {
    Q_OBJECT
public:
    // parent: the main window the busy window is placed over.
    explicit CInitDevice(const QString& backgroundPath, QWidget* parent = nullptr);

    void Show(const QString& text);
    void Hide();
    QString Text() const { return m_text; }
    // A send's busy window: a Stop button that asks the send to end after its current batch.
    void EnableStop();
    bool StopRequested() const { return m_stopRequested; }
    // The face the text is painted in: large and bold, smaller when a line of the text would
    // otherwise run past the window's edge (a send's progress must stay readable).
    QFont TextFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QString m_text;
    bool m_stopRequested = false;
};

}  // namespace mervane
