// The navigation movie's scene, read from entry "scene.json" of the movie file
// (container layout in movie_container.h). The scene is one JSON object:
//
//   "size": [w, h]                 the stage, 800 x 600
//   "theme": {"font": family, "colors": {name: "#rrggbb", ...}}
//   "defaults": {variable: value}  what a variable shows until the program sets it
//   "groups": {name: [item...]}    item lists shared through {"type": "include", "group": name}
//   "common": [item...]            drawn on every page (header, navigation, status line)
//   "pages": [{"command": "IDF_...", "items": [item...]} x 12]   pages 0-11
//   "modes": [{"name", "when", "pages": [n...], "controlsPage": n, "items": [item...]}]
//
// An item is {"type": t, "rect": [x, y, w, h], ...} with t one of fill, panel, text, button,
// tab, phone, image, plus two generators: "frames" (12 frame thumbnails from "origin", "cell",
// "gap") and "thumbs" ("cols" x "rows" material places). Optional on every item: "when"
// {"var": name, "equals": v | "notEquals": v | "in": [v...] | "notIn": [v...]}; on buttons
// "enabledWhen" (same form), "command", "arg", "kind" (style), "icon", "sub", "resetVar".
// Texts are UTF-8; "${name}" in a text is replaced by the variable's current value.
#include "gui/movie_scene.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "gui/movie_container.h"

namespace mervane {

namespace {

// Thrown by the parsing helpers below and caught only in FromJson, which turns it into a nullopt
// result and the error text.
class SceneError {
public:
    explicit SceneError(QString why) : m_why(std::move(why)) {}
    const QString& Why() const { return m_why; }

private:
    QString m_why;
};

// Needs an array of exactly four numbers, read as x, y, width and height; a width or height of
// zero or less is refused.
QRect ReadRect(const QJsonValue& v, const char* what) {
    const QJsonArray a = v.toArray();
    if (a.size() != 4) throw SceneError(QString::fromLatin1("bad rectangle: ") + what);
    for (const QJsonValue& n : a)
        if (!n.isDouble()) throw SceneError(QString::fromLatin1("bad rectangle: ") + what);
    const QRect r(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
    if (r.width() <= 0 || r.height() <= 0)
        throw SceneError(QString::fromLatin1("empty rectangle: ") + what);
    return r;
}

// Reads [a, b] as a point. It is used for the stage size and for the grid origin, cell and gap, so
// it accepts zero and negative values and leaves those checks to its callers.
QPoint ReadPair(const QJsonValue& v, const char* what) {
    const QJsonArray a = v.toArray();
    if (a.size() != 2 || !a[0].isDouble() || !a[1].isDouble())
        throw SceneError(QString::fromLatin1("bad pair: ") + what);
    return {a[0].toInt(), a[1].toInt()};
}

// A missing or null value yields the empty condition, which always holds. Otherwise exactly one
// test is used, tried in the order equals, notEquals, then in/notIn. Values go through toString,
// so a non-string value becomes an empty string.
MovieCondition ReadCondition(const QJsonValue& v) {
    MovieCondition c;
    if (v.isUndefined() || v.isNull()) return c;
    const QJsonObject o = v.toObject();
    c.var = o.value("var").toString();
    if (c.var.isEmpty()) throw SceneError("condition without a variable");
    if (o.contains("equals")) {
        c.values = {o.value("equals").toString()};
    } else if (o.contains("notEquals")) {
        c.values = {o.value("notEquals").toString()};
        c.negate = true;
    } else if (o.contains("in") || o.contains("notIn")) {
        // If both in and notIn are present, notIn wins, because negate decides which array is
        // read.
        c.negate = o.contains("notIn");
        for (const QJsonValue& x : o.value(c.negate ? "notIn" : "in").toArray())
            c.values.append(x.toString());
    } else {
        throw SceneError("condition without a test");
    }
    return c;
}

// Any text other than right, center or top, including a missing one, gives left alignment,
// vertically centred.
Qt::Alignment ReadAlign(const QString& a) {
    if (a == "right") return Qt::AlignRight | Qt::AlignVCenter;
    if (a == "center") return Qt::AlignCenter;
    if (a == "top") return Qt::AlignLeft | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Carries the group table and the include chain through the recursion. layoutVars points into the
// scene being built, so each item's when variable is recorded there.
struct Parser {
    QJsonObject groups;
    QSet<QString> including;  // guards against a group that includes itself
    QSet<QString>* layoutVars;

    // A non-array list fails. Each element goes through toObject, so a non-object element becomes
    // an empty object and then fails on its missing rectangle.
    void ReadItems(const QJsonValue& list, QList<MovieItem>& out) {
        if (!list.isArray()) throw SceneError("item list is not an array");
        for (const QJsonValue& v : list.toArray()) ReadItem(v.toObject(), out);
    }

    void ReadItem(const QJsonObject& o, QList<MovieItem>& out) {
        const QString type = o.value("type").toString();
        // An include splices the group's items into out at this point. The group name stays in
        // including while its items are read, so a group that reaches itself again, directly or
        // through other groups, fails instead of recursing forever. Including the same group twice
        // side by side is allowed.
        if (type == "include") {
            const QString g = o.value("group").toString();
            if (!groups.contains(g) || including.contains(g)) throw SceneError("bad include: " + g);
            including.insert(g);
            ReadItems(groups.value(g), out);
            including.remove(g);
            return;
        }
        MovieItem item;
        item.when = ReadCondition(o.value("when"));
        item.enabledWhen = ReadCondition(o.value("enabledWhen"));
        // Only the when variable counts as a layout variable; the enabledWhen variable is reported
        // by Dependencies instead.
        if (!item.when.var.isEmpty()) layoutVars->insert(item.when.var);
        // Falls back to kind when style is absent.
        item.style = o.value("style").toString(o.value("kind").toString());
        // A generator expands one description into rows x cols items. Each is a copy of this item
        // with its own index and rect. Frames are always 12 columns by 1 row.
        if (type == "frames" || type == "thumbs") {
            const QPoint origin = ReadPair(o.value("origin"), "origin");
            const QPoint cell = ReadPair(o.value("cell"), "cell");
            const QPoint gap = ReadPair(o.value("gap"), "gap");
            const int cols = type == "frames" ? 12 : o.value("cols").toInt();
            const int rows = type == "frames" ? 1 : o.value("rows").toInt();
            if (cols <= 0 || rows <= 0 || cell.x() <= 0 || cell.y() <= 0)
                throw SceneError("bad thumbnail grid");
            item.kind = type == "frames" ? MovieItemKind::Frame : MovieItemKind::Thumb;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c) {
                    item.index = r * cols + c;
                    // Example with origin (10, 20), cell (60, 80) and gap (4, 6): index 3 (row 0,
                    // col 3) sits at x 10 + 3*64 = 202, y 20, size 60 x 80. For thumbs with cols
                    // 5, index 7 is row 1, col 2, at x 138, y 106.
                    item.rect = QRect(origin.x() + c * (cell.x() + gap.x()),
                                      origin.y() + r * (cell.y() + gap.y()), cell.x(), cell.y());
                    out.append(item);
                }
            return;
        }
        // Every other type needs a valid rect, and it is read before the type is checked, so an
        // unknown type with a bad rect reports the rect.
        item.rect = ReadRect(o.value("rect"), "item");
        if (type == "fill") {
            item.kind = MovieItemKind::Fill;
        } else if (type == "panel") {
            item.kind = MovieItemKind::Panel;
        } else if (type == "text") {
            item.kind = MovieItemKind::Text;
            item.text = o.value("text").toString();
            item.align = ReadAlign(o.value("align").toString());
            item.wrap = o.value("wrap").toBool();
        } else if (type == "button") {
            item.kind = MovieItemKind::Button;
            item.text = o.value("caption").toString();
            item.sub = o.value("sub").toString();
            item.icon = o.value("icon").toString();
            item.command = o.value("command").toString();
            item.argument = o.value("arg").toString();
            item.resetVar = o.value("resetVar").toString();
            // A button must name a command starting with IDF_; arg, icon, sub and resetVar may be
            // empty.
            if (!item.command.startsWith("IDF_")) throw SceneError("button without a command");
        } else if (type == "tab") {
            item.kind = MovieItemKind::Tab;
            item.text = o.value("caption").toString();
            // A missing page reads as -1 and fails just like a page outside 0 to 11.
            item.page = o.value("page").toInt(-1);
            if (item.page < 0 || item.page >= MovieScene::kPages) throw SceneError("bad tab page");
        } else if (type == "phone") {
            item.kind = MovieItemKind::Phone;
            item.screen = ReadRect(o.value("screen"), "phone screen");
            item.picture = ReadRect(o.value("picture"), "phone picture");
        } else if (type == "image") {
            item.kind = MovieItemKind::Image;
            item.image = o.value("image").toString();
        } else {
            throw SceneError("unknown item type: " + type);
        }
        out.append(item);
    }
};

}  // namespace

// Example: values {a, b}, not negated, holds when the variable is a or b. An unset variable reads
// as an empty string, so it holds only if an empty value is listed, or, when negated, only if none
// is.
bool MovieCondition::Holds(const MovieVariables& vars) const {
    if (var.isEmpty()) return true;
    return values.contains(vars.value(var)) != negate;
}

bool MovieItem::Clickable() const {
    return kind == MovieItemKind::Button || kind == MovieItemKind::Tab ||
           kind == MovieItemKind::Frame || kind == MovieItemKind::Thumb;
}

// Collects the names in ${...} references in text and sub, the enabledWhen variable, and fixed
// names for each kind. The when variable is not added here; the parser records it among the layout
// variables.
QSet<QString> MovieItem::Dependencies() const {
    QSet<QString> deps;
    // The capture stops at the first closing brace, which is also how Expand reads a reference.
    static const QRegularExpression ref(QStringLiteral("\\$\\{([^}]+)\\}"));
    for (const QString* t : {&text, &sub}) {
        auto it = ref.globalMatch(*t);
        while (it.hasNext()) deps.insert(it.next().captured(1));
    }
    if (!enabledWhen.var.isEmpty()) deps.insert(enabledWhen.var);
    switch (kind) {
        case MovieItemKind::Frame:
            // The numbered names start at 1, so index 0 depends on PictureFile1. A phone item
            // depends on all twelve frame pictures.
            deps << QStringLiteral("PictureFile%1").arg(index + 1) << QStringLiteral("TextMark")
                 << QStringLiteral("SoundMark");
            break;
        case MovieItemKind::Thumb:
            deps << QStringLiteral("ThrumbImageFile%1").arg(index + 1)
                 << QStringLiteral("m_ImageTitle%1").arg(index + 1)
                 << QStringLiteral("m_CurSelectImageFile")
                 << QStringLiteral("m_StartThrumbImageFile");
            break;
        case MovieItemKind::Phone:
            for (int i = 1; i <= 12; ++i) deps << QStringLiteral("PictureFile%1").arg(i);
            break;
        default:
            break;
    }
    return deps;
}

// Every entry other than scene.json must decode as PNG, or the whole load fails. Images are keyed
// by entry name so that image items can find them.
std::optional<MovieScene> MovieScene::FromFile(const QByteArray& file, QString* error) {
    const auto entries = UnpackMovie(file, error);
    if (!entries) return std::nullopt;
    QByteArray json;
    QHash<QString, QImage> images;
    for (const MovieEntry& e : *entries) {
        if (e.name == QLatin1String(kMovieSceneEntry)) {
            json = e.data;
            continue;
        }
        QImage img;
        if (!img.loadFromData(e.data, "PNG")) {
            if (error) *error = "unreadable picture " + e.name;
            return std::nullopt;
        }
        images.insert(e.name, img);
    }
    // A missing scene entry and an empty one both fail here.
    if (json.isEmpty()) {
        if (error) *error = QStringLiteral("movie without a scene");
        return std::nullopt;
    }
    return FromJson(json, images, error);
}

std::optional<MovieScene> MovieScene::FromJson(const QByteArray& json,
                                               const QHash<QString, QImage>& images,
                                               QString* error) {
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // A parse error, or a top-level value that is not an object, fails before any field is read.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error) *error = "scene: " + pe.errorString();
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    MovieScene s;
    // Every picture is kept even if no item names it; checkImages below checks only that each
    // named picture exists.
    s.m_images = images;
    try {
        const QPoint size = ReadPair(root.value("size"), "size");
        s.m_size = QSize(size.x(), size.y());
        // QSize::isEmpty is true when either side is below 1.
        if (s.m_size.isEmpty()) throw SceneError("empty stage");
        const QJsonObject theme = root.value("theme").toObject();
        s.m_font = theme.value("font").toString();
        const QJsonObject colors = theme.value("colors").toObject();
        for (auto it = colors.begin(); it != colors.end(); ++it) {
            // An unparsable colour string fails the whole scene rather than being skipped.
            const QColor c = QColor::fromString(it.value().toString());
            if (!c.isValid()) throw SceneError("bad colour " + it.key());
            s.m_colors.insert(it.key(), c);
        }
        const QJsonObject defaults = root.value("defaults").toObject();
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            s.m_defaults.insert(it.key(), it.value().toString());

        // One Parser serves the common, page and mode lists, so groups are shared by all of them
        // and every item condition variable lands in m_layoutVars.
        Parser p{root.value("groups").toObject(), {}, &s.m_layoutVars};
        p.ReadItems(root.value("common"), s.m_common);
        const QJsonArray pages = root.value("pages").toArray();
        // Exactly kPages entries are required, and their order gives the page numbers used by
        // PageCommand, Items and tab items.
        if (pages.size() != kPages) throw SceneError("the scene needs 12 pages");
        for (const QJsonValue& v : pages) {
            const QJsonObject page = v.toObject();
            const QString command = page.value("command").toString();
            if (!command.startsWith("IDF_")) throw SceneError("page without a command");
            s.m_pageCommands.append(command);
            // The page's list is appended first and then filled in place through back().
            s.m_pages.append(QList<MovieItem>());
            p.ReadItems(page.value("items"), s.m_pages.back());
        }
        for (const QJsonValue& v : root.value("modes").toArray()) {
            const QJsonObject m = v.toObject();
            MovieMode mode;
            mode.name = m.value("name").toString();
            mode.when = ReadCondition(m.value("when"));
            if (mode.when.var.isEmpty()) throw SceneError("mode without a condition");
            s.m_layoutVars.insert(mode.when.var);
            // Entries that are not whole numbers are stored as -1.
            for (const QJsonValue& n : m.value("pages").toArray()) mode.pages.append(n.toInt(-1));
            mode.controlsPage = m.value("controlsPage").toInt(-1);
            p.ReadItems(m.value("items"), mode.items);
            s.m_modes.append(std::move(mode));
        }
        // Runs after every list is parsed, so items brought in by includes are checked too. Any
        // image item that names an entry missing from the file fails the scene.
        auto checkImages = [&images](const QList<MovieItem>& list) {
            for (const MovieItem& i : list)
                if (i.kind == MovieItemKind::Image && !images.contains(i.image))
                    throw SceneError("missing picture " + i.image);
        };
        checkImages(s.m_common);
        for (const auto& list : s.m_pages) checkImages(list);
        for (const MovieMode& m : s.m_modes) checkImages(m.items);
    } catch (const SceneError& e) {
        if (error) *error = e.Why();
        return std::nullopt;
    }
    return s;
}

// Returns a pointer into the scene's own table, valid only while the scene lives and is not
// reassigned.
const QImage* MovieScene::Image(const QString& name) const {
    auto it = m_images.constFind(name);
    return it == m_images.constEnd() ? nullptr : &it.value();
}

QString MovieScene::PageCommand(int page) const {
    // An out-of-range page gives an empty string rather than failing.
    return page >= 0 && page < m_pageCommands.size() ? m_pageCommands[page] : QString();
}

int MovieScene::PageOfCommand(const QString& command) const {
    // Returns -1 when no page has this command; if two pages share a command, the first one wins.
    return m_pageCommands.indexOf(command);
}

// Modes are tried in scene order, so when two modes cover a page and both hold, the earlier one
// wins.
const MovieMode* MovieScene::ActiveMode(int page, const MovieVariables& vars) const {
    for (const MovieMode& m : m_modes)
        if (m.pages.contains(page) && m.when.Holds(vars)) return &m;
    return nullptr;
}

// The pointers point into the scene and are valid only while it lives. Common items come first so
// they are drawn underneath, and an out-of-range page gets only those.
QList<const MovieItem*> MovieScene::Items(int page, const MovieVariables& vars) const {
    QList<const MovieItem*> out;
    auto add = [&](const QList<MovieItem>& list) {
        for (const MovieItem& i : list)
            if (i.when.Holds(vars)) out.append(&i);
    };
    add(m_common);
    if (page < 0 || page >= m_pages.size()) return out;
    const MovieMode* mode = ActiveMode(page, vars);
    // An active mode replaces the page's own items entirely, though each of the mode's items is
    // still filtered by its own condition.
    add(mode ? mode->items : m_pages[page]);
    return out;
}

// Replaces each ${name} with the variable's value, and an unset variable becomes empty. A ${ with
// no later } is copied as it stands, together with the rest of the text. For example, "Hi ${u}!"
// with u=Ann gives "Hi Ann!", while "a ${b" stays "a ${b".
QString MovieScene::Expand(const QString& text, const MovieVariables& vars) {
    if (!text.contains(QLatin1String("${"))) return text;
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("${"), pos);
        // The close brace is searched for only after the opening, so a } earlier in the text stays
        // plain text.
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open);
        if (open < 0 || close < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        out += vars.value(text.mid(open + 2, close - open - 2));
        pos = close + 1;
    }
    return out;
}

}  // namespace mervane
