#pragma once

#include <QHash>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "gui/movie_scene.h"

namespace mervane {

// Plays the navigation movie (Parameter/config.bin) under the main window's native controls:
// draws the current page, reports clicks as movie commands and shows the variables the program
// sets. It never hands a variable back to the program.
class CShockwaveFlash : public QWidget {
    Q_OBJECT

public:
    explicit CShockwaveFlash(QWidget* parent = nullptr);
    ~CShockwaveFlash() override;

    // Only layer 0 exists. False, with the old movie kept, when the file is missing or malformed.
    bool LoadMovie(int layer, const QString& path);
    void Play();
    void SetVariable(const QString& name, const QString& value);

    int CurrentPage() const { return m_page; }
    int CurrentFrame() const { return m_frame; }
    QString Variable(const QString& name) const { return m_vars.value(name); }
    const MovieScene* Scene() const { return m_scene ? &*m_scene : nullptr; }

Q_SIGNALS:
    void FSCommand(const QString& command, const QString& args);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<const MovieItem*> VisibleItems() const;
    const MovieItem* ClickableAt(const QPoint& pos) const;
    bool Enabled(const MovieItem& item) const;
    void Activate(const MovieItem& item);
    void ShowPage(int page);
    void SelectFrame(int frame);
    void RepaintItem(const MovieItem* item);
    // A picture named by a variable, scaled to fit `box`; read from disk once per change.
    QPixmap VariablePicture(const QString& var, const QSize& box);
    QPixmap ScenePicture(const QString& name, const QSize& box);

    void PaintItem(QPainter& p, const MovieItem& item);
    void PaintText(QPainter& p, const MovieItem& item);
    void PaintButton(QPainter& p, const MovieItem& item);
    void PaintTab(QPainter& p, const MovieItem& item);
    void PaintFrame(QPainter& p, const MovieItem& item);
    void PaintThumb(QPainter& p, const MovieItem& item);
    void PaintPhone(QPainter& p, const MovieItem& item);
    QFont Font(int pixelSize, bool bold = false) const;

    std::optional<MovieScene> m_scene;
    bool m_playing = false;
    MovieVariables m_vars;
    int m_page = 0;
    int m_frame = 0;
    int m_selectedThumb = -1;
    const MovieItem* m_hover = nullptr;
    const MovieItem* m_pressed = nullptr;
    // Scaled pictures per variable, keyed by box size; dropped whenever the variable is set.
    QHash<QString, QHash<quint64, QPixmap>> m_pictures;
    QHash<QString, QPixmap> m_scenePictures;
};

}  // namespace mervane
