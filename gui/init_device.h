#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
    QString m_text;
};

}  // namespace mervane
