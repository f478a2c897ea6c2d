/*
 * Renders a MovieScene as a clickable widget and turns clicks into FSCommand signals. LoadMovie
 * parses the scene and merges in its default variables. SetVariable is the program's way in: it
 * updates the shared m_vars map, switches page or frame on request, and repaints only the items
 * that depend on the changed name. The mouse handlers find the topmost enabled clickable item and
 * track hover and press by pointers into the scene; Activate fires on a release over the pressed
 * item. Painting walks the current page's visible items and draws each kind, with pictures from
 * variables or the scene cached per size.
 */
#include "gui/shockwave_flash.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace mervane {

namespace {

// SetActivePage and SetFrameNo act only when their value is exactly this string.
const QString kTrue = QStringLiteral("true");

struct TextStyle {
    int px;
    bool bold;
    const char* color;
};

// Maps a text style to pixel size, weight and a scene colour name. Any other style, including
// headerStatus, which PaintText draws on its own, gets 13 pixels, normal weight and the text
// colour.
TextStyle StyleOf(const QString& s) {
    if (s == "headerTitle") return {22, true, "onAccent"};
    if (s == "headerSmall") return {12, false, "headerMuted"};
    if (s == "headerValue") return {13, true, "onAccent"};
    if (s == "title") return {22, true, "text"};
    if (s == "heading") return {14, true, "text"};
    if (s == "labelStrong") return {13, true, "text"};
    if (s == "muted") return {12, false, "muted"};
    if (s == "status") return {12, false, "text"};
    if (s == "notice") return {12, true, "accent"};
    if (s == "phoneLabel") return {12, false, "onAccent"};
    return {13, false, "text"};
}

quint64 SizeKey(const QSize& s) {
    // Width goes in the upper 32 bits and height in the lower, so each size gets its own key; 100
    // by 80 gives 0x0000006400000050.
    return (quint64(quint32(s.width())) << 32) | quint32(s.height());
}

QRect Centered(const QSize& picture, const QRect& box) {
    // Integer division rounds the offset down, so a 30-wide picture in a 45-wide box starts 7
    // pixels in.
    return QRect(box.x() + (box.width() - picture.width()) / 2,
                 box.y() + (box.height() - picture.height()) / 2, picture.width(),
                 picture.height());
}

}  // namespace

CShockwaveFlash::CShockwaveFlash(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // paintEvent fills every dirty rect itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A click on the movie takes the focus, so an edit the user leaves reports its text
    // before the movie's command runs.
    setFocusPolicy(Qt::ClickFocus);
}

CShockwaveFlash::~CShockwaveFlash() = default;

bool CShockwaveFlash::LoadMovie(int layer, const QString& path) {
    // Any layer other than 0 returns false without touching the current scene.
    if (layer != 0) return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    auto scene = MovieScene::FromFile(f.readAll());
    // A file that does not parse leaves the previous scene and its state in place.
    if (!scene) return false;
    m_hover = m_pressed = nullptr;  // they point into the old scene
    m_scene = std::move(scene);
    // Defaults only fill in names that are not already set, so variables the program set before
    // loading survive.
    for (auto it = m_scene->Defaults().begin(); it != m_scene->Defaults().end(); ++it)
        if (!m_vars.contains(it.key())) m_vars.insert(it.key(), it.value());
    // Page, frame, thumbnail selection and both picture caches reset, because they belonged to the
    // old scene.
    m_page = 0;
    m_frame = 0;
    m_selectedThumb = -1;
    m_pictures.clear();
    m_scenePictures.clear();
    update();
    return true;
}

void CShockwaveFlash::Play() {
    m_playing = true;
    update();
}

void CShockwaveFlash::SetVariable(const QString& name, const QString& value) {
    m_vars.insert(name, value);
    // Dropping this name's cache entry forces a reload at the next paint, even when the path is
    // unchanged.
    if (name.startsWith(QLatin1String("PictureFile")) ||
        name.startsWith(QLatin1String("ThrumbImageFile")))
        m_pictures.remove(name);  // the same path may hold a new picture
    // Before a scene is loaded, the value is only stored.
    if (!m_scene) return;

    if (name == QLatin1String("SetActivePage")) {
        if (value != kTrue) return;
        // The target is read from m_ActivePage, which must be set before the trigger; other
        // targets are ignored.
        const QString target = m_vars.value(QStringLiteral("m_ActivePage"));
        if (target == QLatin1String("SENDSMS_PAGE"))
            ShowPage(3);
        else if (target == QLatin1String("SENDMMS_PAGE"))
            ShowPage(2);
        return;
    }
    if (name == QLatin1String("SetFrameNo")) {
        bool ok = false;
        const int frame = m_vars.value(QStringLiteral("NewFrameNo")).toInt(&ok);
        // Frames run from 0 to 11; a missing, non-numeric or out-of-range NewFrameNo drops the
        // request.
        if (value != kTrue || !ok || frame < 0 || frame > 11) return;
        SelectFrame(frame);
        // Answered like a frame the movie chose itself, after the program's handler returns.
        QMetaObject::invokeMethod(
            this,
            [this, frame] {
                Q_EMIT FSCommand(QStringLiteral("IDF_AUTOSELECTFRAME"), QString::number(frame));
            },
            Qt::QueuedConnection);
        return;
    }
    // A new file returns to the first frame, and the name still goes on to the dependency checks
    // below.
    if (name == QLatin1String("NewFile") && value == kTrue) SelectFrame(0);
    if (name == QLatin1String("m_CurSelectImageFile") ||
        name == QLatin1String("m_StartThrumbImageFile")) {
        const int selected = m_vars.value(QStringLiteral("m_CurSelectImageFile")).toInt();
        const int start = m_vars.value(QStringLiteral("m_StartThrumbImageFile")).toInt();
        // The selection is kept relative to the first visible thumbnail: selected 17 with start 15
        // gives place 2. A negative selection, or a place below 0 or at 15 and beyond, clears it.
        const int place = selected - start;
        m_selectedThumb = selected >= 0 && place >= 0 && place < 15 ? place : -1;
    }

    // A layout variable can change which items exist, so the whole widget repaints and the hover
    // and press pointers are dropped.
    if (m_scene->LayoutVariables().contains(name)) {
        m_hover = m_pressed = nullptr;
        update();
        return;
    }
    // Otherwise, only visible items that read this variable repaint.
    for (const MovieItem* item : VisibleItems())
        if (item->Dependencies().contains(name)) RepaintItem(item);
}

QList<const MovieItem*> CShockwaveFlash::VisibleItems() const {
    // The scene picks the items from the current page and the variables; with no scene the list is
    // empty.
    return m_scene ? m_scene->Items(m_page, m_vars) : QList<const MovieItem*>{};
}

bool CShockwaveFlash::Enabled(const MovieItem& item) const {
    if (!item.enabledWhen.Holds(m_vars)) return false;
    if (item.kind == MovieItemKind::Thumb)
        return !m_vars.value(QStringLiteral("ThrumbImageFile%1").arg(item.index + 1)).isEmpty();
    return true;
}

const MovieItem* CShockwaveFlash::ClickableAt(const QPoint& pos) const {
    if (!m_playing) return nullptr;
    const auto items = VisibleItems();
    // The search runs from last to first, so where rectangles overlap, the item drawn on top wins.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if ((*it)->Clickable() && (*it)->rect.contains(pos) && Enabled(**it)) return *it;
    return nullptr;
}

void CShockwaveFlash::RepaintItem(const MovieItem* item) {
    // The two-pixel margin covers antialiased edges and the 2-pixel pen of the current frame and
    // the selected thumbnail.
    if (item) update(item->rect.adjusted(-2, -2, 2, 2));
}

void CShockwaveFlash::ShowPage(int page) {
    // Reselecting the current page leaves any open modes as they are.
    if (page == m_page) return;
    m_page = page;
    // Leaving a page hides the library that was opened over a send page.
    for (const MovieMode& mode : m_scene->Modes())
        m_vars.insert(mode.when.var, QStringLiteral("false"));
    m_hover = m_pressed = nullptr;
    update();
}

void CShockwaveFlash::SelectFrame(int frame) {
    if (frame == m_frame) return;
    m_frame = frame;
    // Only frame cells, the phone and texts showing ${_frame} depend on the current frame.
    for (const MovieItem* item : VisibleItems())
        if (item->kind == MovieItemKind::Frame || item->kind == MovieItemKind::Phone ||
            item->text.contains(QLatin1String("${_frame}")))
            RepaintItem(item);
}

void CShockwaveFlash::Activate(const MovieItem& item) {
    switch (item.kind) {
        case MovieItemKind::Tab:
            ShowPage(item.page);
            // The page switches before the signal, so the handler already sees the new page.
            Q_EMIT FSCommand(m_scene->PageCommand(item.page), QString());
            break;
        case MovieItemKind::Frame:
            SelectFrame(item.index);
            Q_EMIT FSCommand(QStringLiteral("IDF_MANUALSELECTFRAME"), QString::number(item.index));
            break;
        case MovieItemKind::Thumb:
            m_selectedThumb = item.index;
            // The highlight moves at once; thumbnail numbers go out counted from 1, while frame
            // numbers go out from 0.
            update();
            Q_EMIT FSCommand(QStringLiteral("IDF_SELECTTHRUMBIMAGEFILE"),
                             QString::number(item.index + 1));
            break;
        case MovieItemKind::Button: {
            // Local copies keep the command and argument independent of the item, which a handler
            // could free by loading another movie.
            const QString command = item.command, argument = item.argument;
            // A button can close a mode by setting its variable to false; the pointers are cleared
            // because the items under them change.
            if (!item.resetVar.isEmpty()) {
                m_vars.insert(item.resetVar, QStringLiteral("false"));
                m_hover = m_pressed = nullptr;
                update();
            }
            // A command tied to a page also switches to it; -1 means no page.
            const int page = m_scene->PageOfCommand(command);
            if (page >= 0) ShowPage(page);
            Q_EMIT FSCommand(command, argument);
            break;
        }
        default:
            break;
    }
}

void CShockwaveFlash::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();  // no context menu over the movie
        return;
    }
    // Only the left button can press an item; other buttons fall through as no item.
    const MovieItem* item = event->button() == Qt::LeftButton ? ClickableAt(event->pos()) : nullptr;
    if (!item) {
        event->ignore();  // the window drags itself by the header band
        return;
    }
    m_pressed = item;
    RepaintItem(item);
    event->accept();
}

// A double click counts as another press, so two quick clicks give two activations.
void CShockwaveFlash::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CShockwaveFlash::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const MovieItem* pressed = m_pressed;
    m_pressed = nullptr;
    // Without a press on an item, the release is ignored just as the press was.
    if (!pressed) {
        event->ignore();
        return;
    }
    RepaintItem(pressed);
    event->accept();
    // Activation needs the release over the same item while it is still enabled, so dragging off
    // the item cancels it.
    if (ClickableAt(event->pos()) == pressed) Activate(*pressed);
}

void CShockwaveFlash::mouseMoveEvent(QMouseEvent* event) {
    const MovieItem* item = ClickableAt(event->pos());
    if (item != m_hover) {
        RepaintItem(m_hover);
        RepaintItem(item);
        m_hover = item;
        setCursor(item ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Moves are ignored even over items, so the parent also receives them.
    event->ignore();
}

void CShockwaveFlash::leaveEvent(QEvent*) {
    RepaintItem(m_hover);
    m_hover = nullptr;
    unsetCursor();
}

void CShockwaveFlash::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

QPixmap CShockwaveFlash::VariablePicture(const QString& var, const QSize& box) {
    // The cache has two levels, by variable name and then by box size, so each picture is scaled
    // once for each size.
    auto& bySize = m_pictures[var];
    const quint64 key = SizeKey(box);
    auto it = bySize.constFind(key);
    if (it != bySize.constEnd()) return it.value();
    QString path = m_vars.value(var);
    QPixmap pixmap;
    if (!path.isEmpty()) {
        // A path that does not exist as written is tried again with backslashes turned into
        // slashes.
        if (!QFile::exists(path)) path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QImageReader reader(path);
        // Orientation tags stored in the file are applied.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            const qreal dpr = devicePixelRatioF();
            // The image is fitted to the box in device pixels and never enlarged. A 400 by 300
            // image in a 100 by 100 box at ratio 2 becomes 200 by 150 and is drawn at 100 by 75.
            const QSize target =
                image.size().scaled(box * dpr, Qt::KeepAspectRatio).boundedTo(image.size());
            pixmap = QPixmap::fromImage(
                image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(dpr);
        }
    }
    bySize.insert(key, pixmap);  // a missing picture is not retried until the variable changes
    return pixmap;
}

QPixmap CShockwaveFlash::ScenePicture(const QString& name, const QSize& box) {
    // The name and the packed size form one string key.
    const QString key = name + QLatin1Char('@') + QString::number(SizeKey(box));
    auto it = m_scenePictures.constFind(key);
    if (it != m_scenePictures.constEnd()) return it.value();
    QPixmap pixmap;
    // A name the scene lacks caches a null pixmap, which draws nothing.
    if (const QImage* image = m_scene->Image(name))
        pixmap =
            QPixmap::fromImage(image->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_scenePictures.insert(key, pixmap);
    return pixmap;
}

QFont CShockwaveFlash::Font(int pixelSize, bool bold) const {
    QFont f(m_scene ? m_scene->Font() : QString());
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void CShockwaveFlash::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // The dirty rect is filled first because the widget is marked opaque.
    const QColor background = m_scene ? m_scene->Color("background") : QColor(244, 246, 248);
    p.fillRect(event->rect(), background);
    // Until Play is called, only the background shows and ClickableAt finds nothing.
    if (!m_scene || !m_playing) return;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                     QPainter::SmoothPixmapTransform);
    for (const MovieItem* item : VisibleItems())
        if (item->rect.adjusted(-2, -2, 2, 2).intersects(event->rect())) {
            // Each item sets its own pen, brush and font; save and restore keep them from reaching
            // the next item.
            p.save();
            PaintItem(p, *item);
            p.restore();
        }
}

void CShockwaveFlash::PaintItem(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    switch (item.kind) {
        case MovieItemKind::Fill:
            p.fillRect(item.rect, s.Color(item.style));
            // Navigation bands get a one-pixel border line at the bottom, status bars one at the
            // top.
            if (item.style == "nav") {
                p.fillRect(QRect(item.rect.left(), item.rect.bottom(), item.rect.width(), 1),
                           s.Color("border"));
            } else if (item.style == "statusbar") {
                p.fillRect(QRect(item.rect.left(), item.rect.top(), item.rect.width(), 1),
                           s.Color("border"));
            }
            break;
        case MovieItemKind::Panel:
            p.setPen(QPen(s.Color("border"), 1));
            p.setBrush(s.Color("surface"));
            // The half-pixel inset puts the 1-pixel pen on whole pixels, so the outline stays
            // sharp.
            p.drawRoundedRect(QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            break;
        case MovieItemKind::Text:
            PaintText(p, item);
            break;
        case MovieItemKind::Button:
            PaintButton(p, item);
            break;
        case MovieItemKind::Tab:
            PaintTab(p, item);
            break;
        case MovieItemKind::Frame:
            PaintFrame(p, item);
            break;
        case MovieItemKind::Thumb:
            PaintThumb(p, item);
            break;
        case MovieItemKind::Phone:
            PaintPhone(p, item);
            break;
        case MovieItemKind::Image: {
            const QPixmap pm = ScenePicture(item.image, item.rect.size());
            p.drawPixmap(Centered(pm.size(), item.rect), pm);
            break;
        }
    }
}

void CShockwaveFlash::PaintText(QPainter& p, const MovieItem& item) {
    MovieVariables vars = m_vars;
    // The copy adds _frame counted from 1, so frame 0 reads as 1, without storing it in m_vars.
    vars.insert(QStringLiteral("_frame"), QString::number(m_frame + 1));
    const QString text = MovieScene::Expand(item.text, vars);
    // An item whose expansion is empty draws nothing, not even a heading underline.
    if (text.isEmpty()) return;
    const TextStyle st = StyleOf(item.style);
    QColor color = m_scene->Color(QString::fromLatin1(st.color));
    if (item.style == "headerStatus") {
        // The account state reads as a small badge; anything but "正常" stands out.
        const bool ok = text == QStringLiteral("正常");
        p.setFont(Font(12, true));
        // The badge is 8 pixels wider than the text on each side and 18 high, centred on the
        // item's middle; the 9-pixel radius rounds its ends.
        const int w = p.fontMetrics().horizontalAdvance(text) + 16;
        QRect badge(item.rect.left(), item.rect.center().y() - 9, w, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(ok ? m_scene->Color("onAccent") : m_scene->Color("warning"));
        p.drawRoundedRect(badge, 9, 9);
        p.setPen(ok ? m_scene->Color("accent") : m_scene->Color("onAccent"));
        p.drawText(badge, Qt::AlignCenter, text);
        return;
    }
    p.setFont(Font(st.px, st.bold));
    p.setPen(color);
    QRect r = item.rect;
    if (item.style == "heading") {
        // A 2-pixel line runs along the bottom, with its first 32 pixels in the accent colour; the
        // text then loses 4 pixels at the bottom to clear it.
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), m_scene->Color("accentSoft"));
        p.fillRect(QRect(r.left(), r.bottom() - 1, 32, 2), m_scene->Color("accent"));
        r.setBottom(r.bottom() - 4);
    }
    if (item.wrap) {
        p.drawText(r, int(item.align) | Qt::TextWordWrap, text);
    } else {
        // Single-line text is cut with an ellipsis to the item's width.
        p.drawText(r, int(item.align), p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
    }
}

void CShockwaveFlash::PaintButton(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    const bool enabled = Enabled(item);
    // Disabled buttons never show hover or press.
    const bool hover = enabled && m_hover == &item;
    const bool pressed = enabled && m_pressed == &item;
    const QRectF r = QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5);

    if (item.style == "header") {
        if (hover || pressed) {
            QColor c = item.icon == "close" ? s.Color("warning") : s.Color("onAccent");
            // The close button gets a nearly opaque warning fill and other header buttons a faint
            // light wash; pressing deepens either one.
            c.setAlpha(item.icon == "close" ? (pressed ? 255 : 220) : (pressed ? 80 : 45));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r, 4, 4);
        }
        p.setPen(QPen(s.Color("onAccent"), 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = r.center();
        if (item.icon == "close") {
            p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
            p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
        } else {
            // Any header icon other than close is drawn as one 14-pixel line.
            p.drawLine(c + QPointF(-7, 4), c + QPointF(7, 4));
        }
        return;
    }

    const bool primary = item.style == "primary";
    const bool tile = item.style == "tile";
    QColor fill = s.Color("surface"), border = s.Color("border"), text = s.Color("text");
    // Precedence runs disabled, then primary, then pressed, then hover, and otherwise the plain
    // surface.
    if (!enabled) {
        fill = s.Color("disabled");
        text = s.Color("muted");
    } else if (primary) {
        fill = pressed ? s.Color("accentPressed")
               : hover ? s.Color("accentHover")
                       : s.Color("accent");
        border = fill;
        text = s.Color("onAccent");
    } else if (pressed) {
        fill = s.Color("accentSoftPressed");
        border = s.Color("accent");
        text = s.Color("accentPressed");
    } else if (hover) {
        fill = s.Color("accentSoft");
        border = s.Color("accent");
        text = s.Color("accent");
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, tile ? 8 : 4, tile ? 8 : 4);

    if (tile) {
        // A tile gets an accent bar at the left, its title in 16-pixel bold, and its sub text
        // wrapped from 50 pixels below the top.
        p.fillRect(QRectF(r.left() + 16, r.top() + 18, 4, 22), s.Color("accent"));
        p.setPen(enabled && (hover || pressed) ? s.Color("accent") : s.Color("text"));
        p.setFont(Font(16, true));
        p.drawText(item.rect.adjusted(28, 16, -12, 0), Qt::AlignLeft | Qt::AlignTop, item.text);
        p.setPen(s.Color("muted"));
        p.setFont(Font(12));
        p.drawText(item.rect.adjusted(16, 50, -12, -8),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.sub);
        return;
    }
    p.setPen(text);
    p.setFont(Font(13, primary));
    // Four pixels of padding on each side are kept before eliding.
    const QRect inner = item.rect.adjusted(4, 0, -4, 0);
    p.drawText(inner, Qt::AlignCenter,
               p.fontMetrics().elidedText(item.text, Qt::ElideRight, inner.width()));
}

void CShockwaveFlash::PaintTab(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    const bool current = item.page == m_page;
    const bool hover = m_hover == &item, pressed = m_pressed == &item;
    const QRectF r = QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (current || hover || pressed) {
        p.setPen(Qt::NoPen);
        // Current or pressed tabs get the soft accent background, and hovered ones the hover
        // colour.
        p.setBrush(current || pressed ? s.Color("accentSoft") : s.Color("hover"));
        p.drawRoundedRect(r, 4, 4);
    }
    if (current)
        p.fillRect(QRect(item.rect.left() + 8, item.rect.bottom() - 2, item.rect.width() - 16, 3),
                   s.Color("accent"));
    p.setPen(current || hover ? s.Color("accent") : s.Color("text"));
    p.setFont(Font(13, current));
    p.drawText(item.rect, Qt::AlignCenter, item.text);
}

void CShockwaveFlash::PaintFrame(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    const bool current = item.index == m_frame;
    const bool hover = m_hover == &item;
    const QRectF r = QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(current ? s.Color("accent")
                  : hover ? s.Color("accentHover")
                          : s.Color("border"),
                  current ? 2 : 1));
    p.setBrush(current ? s.Color("accentSoft") : s.Color("surface"));
    p.drawRoundedRect(r, 4, 4);

    // Leaves 17 pixels at the bottom for the number and marks.
    const QRect picBox = item.rect.adjusted(4, 4, -4, -17);
    const QPixmap pm =
        VariablePicture(QStringLiteral("PictureFile%1").arg(item.index + 1), picBox.size());
    if (!pm.isNull()) {
        p.drawPixmap(Centered(pm.deviceIndependentSize().toSize(), picBox), pm);
    } else {
        p.fillRect(picBox, s.Color("background"));
    }
    const QRect foot(item.rect.left() + 5, item.rect.bottom() - 15, item.rect.width() - 10, 14);
    p.setPen(current ? s.Color("accent") : s.Color("muted"));
    p.setFont(Font(11, current));
    p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, QString::number(item.index + 1));
    // TextMark and SoundMark are bit masks by frame index, so bit 0 is frame 1. With TextMark 5,
    // frames 1 and 3 show the text mark.
    const uint textMark = m_vars.value(QStringLiteral("TextMark")).toUInt();
    const uint soundMark = m_vars.value(QStringLiteral("SoundMark")).toUInt();
    QString marks;
    if (textMark & (1u << item.index)) marks += QStringLiteral("文");
    if (soundMark & (1u << item.index)) marks += QStringLiteral("♪");
    if (!marks.isEmpty()) {
        p.setPen(s.Color("accent"));
        p.setFont(Font(11, true));
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, marks);
    }
}

void CShockwaveFlash::PaintThumb(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    const bool filled = Enabled(item);
    const bool selected = filled && item.index == m_selectedThumb;
    const bool hover = filled && m_hover == &item;
    const QRectF r = QRectF(item.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // An empty slot is drawn only as a dashed outline, with no picture or title.
    if (!filled) {
        p.setPen(QPen(s.Color("border"), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, 6, 6);
        return;
    }
    p.setPen(QPen(selected ? s.Color("accent")
                  : hover  ? s.Color("accentHover")
                           : s.Color("border"),
                  selected ? 2 : 1));
    p.setBrush(selected ? s.Color("accentSoft") : s.Color("surface"));
    p.drawRoundedRect(r, 6, 6);
    const QRect picBox = item.rect.adjusted(6, 6, -6, -24);
    const QPixmap pm =
        VariablePicture(QStringLiteral("ThrumbImageFile%1").arg(item.index + 1), picBox.size());
    if (!pm.isNull()) p.drawPixmap(Centered(pm.deviceIndependentSize().toSize(), picBox), pm);
    // The title comes from m_ImageTitle numbered from 1, elided to the slot's width less 12
    // pixels.
    const QRect title(item.rect.left() + 6, item.rect.bottom() - 21, item.rect.width() - 12, 18);
    p.setPen(selected ? s.Color("accent") : s.Color("text"));
    p.setFont(Font(12));
    p.drawText(title, Qt::AlignCenter,
               p.fontMetrics().elidedText(
                   m_vars.value(QStringLiteral("m_ImageTitle%1").arg(item.index + 1)),
                   Qt::ElideRight, title.width()));
}

void CShockwaveFlash::PaintPhone(QPainter& p, const MovieItem& item) {
    const MovieScene& s = *m_scene;
    QPainterPath body;
    body.addRoundedRect(QRectF(item.rect), 18, 18);
    QPainterPath screen;
    screen.addRect(QRectF(item.screen));
    p.setPen(Qt::NoPen);
    p.setBrush(s.Color("phone"));
    // Subtracting the screen leaves the body with a hole, so the screen is filled separately
    // below.
    p.drawPath(body.subtracted(screen));
    // Earpiece.
    p.setBrush(s.Color("phoneDetail"));
    const int cx = item.rect.center().x();
    p.drawRoundedRect(QRectF(cx - 22, item.rect.top() + 10, 44, 5), 2.5, 2.5);
    p.fillRect(item.screen, s.Color("surface"));
    const QPixmap pm =
        VariablePicture(QStringLiteral("PictureFile%1").arg(m_frame + 1), item.picture.size());
    if (!pm.isNull()) p.drawPixmap(Centered(pm.deviceIndependentSize().toSize(), item.picture), pm);
}

}  // namespace mervane
