#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace mervane {

// One named entry of a movie file (the scene description or a picture).
struct MovieEntry {
    QString name;
    QByteArray data;
};

// The navigation movie file, Parameter/config.bin. All numbers little-endian:
//
//   8 bytes   magic "MRVMOVIE"
//   u16       version, 1
//   u16       number of entries
//   entries:  u16 name length, the name (UTF-8), u32 data length, the data
//
// Nothing may follow the last entry. Entry "scene.json" holds the scene (see movie_scene.h);
// the other entries are PNG pictures the scene names.
QByteArray PackMovie(const QList<MovieEntry>& entries);

// nullopt (and a reason in *error) for a file that is cut short, has trailing bytes, a wrong
// magic or version, or two entries of the same name.
std::optional<QList<MovieEntry>> UnpackMovie(const QByteArray& file, QString* error = nullptr);

inline constexpr char kMovieSceneEntry[] = "scene.json";

}  // namespace mervane
