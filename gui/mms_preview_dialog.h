#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPoint>
#include <memory>
#include <vector>

#include "common/ui.h"

class QMovie;
class QTextBrowser;

namespace mervane {

// The MMS preview: a phone-shaped borderless window whose read-only rich-text body shows the
// subject and the frames page by page, pictures inline (animated GIFs move).
class CBrowseMms : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBody = 1156;

    CBrowseMms(const MmsPreviewForm& form, QWidget* parent = nullptr);
    ~CBrowseMms() override;

    // Shows the window modally, 540 right of and 100 below the parent's top-left corner.
    static void Run(QWidget* parent, const MmsPreviewForm& form);

    QTextBrowser* Body() const { return m_body; }
    // The pictures of the body, in order, as the document names them.
    const std::vector<QString>& PictureNames() const { return m_pictureNames; }
    int AnimatedPictures() const { return static_cast<int>(m_movies.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void AppendText(const QString& text);
    void AppendPicture(const QString& path);

    QPixmap m_background;
    QTextBrowser* m_body = nullptr;
    std::vector<QString> m_pictureNames;
    std::vector<std::unique_ptr<QMovie>> m_movies;
    bool m_dragging = false;
    bool m_closePressed = false;
    QPoint m_dragOffset;
};

}  // namespace mervane
