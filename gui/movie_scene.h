#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace mervane {

using MovieVariables = QHash<QString, QString>;

// A test on one movie variable: holds when the value is (or, negated, is not) one of `values`.
// An empty variable name always holds.
struct MovieCondition {
    QString var;
    QStringList values;
    bool negate = false;
    bool Holds(const MovieVariables& vars) const;
};

enum class MovieItemKind {
    Fill,    // a plain band (header, navigation bar, status bar)
    Panel,   // a rounded card
    Text,    // a label; ${name} is replaced by the variable's value
    Button,  // sends `command` with `argument`
    Tab,     // navigation tab: opens `page`, marked while that page is shown
    Frame,   // MMS frame thumbnail `index` (0-11): "PictureFile<index+1>", text/sound marks
    Thumb,   // material thumbnail place `index` (0-14): "ThrumbImageFile<index+1>"
    Phone,   // the phone picture around the frame text view; shows the current frame's picture
    Image,   // a picture entry of the movie file
};

struct MovieItem {
    MovieItemKind kind = MovieItemKind::Text;
    QRect rect;
    QString style;  // fill, text or button style
    QString text;   // text, or button / tab caption
    QString sub;    // second line of a tile button
    QString icon;   // header buttons: "minimize", "close"
    QString command;
    QString argument;
    QString resetVar;  // set to "false" by the movie when the button is clicked
    QString image;     // Image: entry name
    int page = -1;     // Tab
    int index = -1;    // Frame, Thumb
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QRect screen;   // Phone: the opening left for the native text view
    QRect picture;  // Phone: where the current frame's picture is shown
    MovieCondition when;
    MovieCondition enabledWhen;

    bool Clickable() const;
    // The variables whose value changes what this item shows.
    QSet<QString> Dependencies() const;
};

// A state that replaces a page's own items while its variable holds (the libraries opened
// for inserting into a send page), with the native controls of `controlsPage` shown.
struct MovieMode {
    QString name;
    MovieCondition when;
    QList<int> pages;
    int controlsPage = -1;
    QList<MovieItem> items;
};

class MovieScene {
public:
    static constexpr int kPages = 12;

    // Parses a movie file (movie_container.h); nullopt for anything malformed.
    static std::optional<MovieScene> FromFile(const QByteArray& file, QString* error = nullptr);
    static std::optional<MovieScene> FromJson(const QByteArray& json,
                                              const QHash<QString, QImage>& images,
                                              QString* error = nullptr);

    QSize Size() const { return m_size; }
    QString Font() const { return m_font; }
    QColor Color(const QString& name) const { return m_colors.value(name, Qt::magenta); }
    const MovieVariables& Defaults() const { return m_defaults; }
    const QImage* Image(const QString& name) const;
    QString PageCommand(int page) const;
    int PageOfCommand(const QString& command) const;
    const QList<MovieMode>& Modes() const { return m_modes; }

    // The mode that replaces `page`'s items in this state, or null.
    const MovieMode* ActiveMode(int page, const MovieVariables& vars) const;
    // What is drawn for `page` in this state, bottom first: the common items, then the
    // page's own (or its mode's) items whose condition holds.
    QList<const MovieItem*> Items(int page, const MovieVariables& vars) const;
    // Every variable a mode or an item condition tests.
    const QSet<QString>& LayoutVariables() const { return m_layoutVars; }

    static QString Expand(const QString& text, const MovieVariables& vars);

private:
    QSize m_size;
    QString m_font;
    QHash<QString, QColor> m_colors;
    MovieVariables m_defaults;
    QList<MovieItem> m_common;
    QList<QList<MovieItem>> m_pages;
    QStringList m_pageCommands;
    QList<MovieMode> m_modes;
    QHash<QString, QImage> m_images;
    QSet<QString> m_layoutVars;
};

}  // namespace mervane
