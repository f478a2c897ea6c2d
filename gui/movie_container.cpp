/*
 * Writes and reads the movie container. PackMovie lays out the magic, the version and the entry
 * count, then each entry as a length-prefixed name followed by length-prefixed data, all
 * little-endian. UnpackMovie walks the same layout through a bounds-checked Reader. It rejects any
 * file whose magic, version, lengths or trailing bytes do not line up exactly. The Reader only
 * moves forward, so fields must be read in the order PackMovie wrote them.
 */
#include "gui/movie_container.h"

#include <QSet>
#include <QtEndian>

namespace mervane {

namespace {

constexpr char kMagic[8] = {'M', 'R', 'V', 'M', 'O', 'V', 'I', 'E'};
constexpr quint16 kVersion = 1;

// Appends v as two bytes, low byte first, whatever the host byte order; PutU32 does the same with
// four bytes.
void PutU16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void PutU32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Bounds-checked reading: every read first checks what is left, so a cut file never reads
// past its end.
class Reader {
public:
    // Keeps a reference, not a copy, so the byte array must outlive the Reader.
    explicit Reader(const QByteArray& d) : m_data(d) {}
    bool Take(qsizetype n, QByteArray* out) {
        // Compares the bytes left against n instead of adding m_pos + n, so a huge n cannot
        // overflow. Example: with 10 bytes and m_pos 8, 2 are left, so Take(3) fails and m_pos
        // stays 8.
        if (n < 0 || m_data.size() - m_pos < n) return false;
        if (out) *out = m_data.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    bool U16(quint16* v) {
        QByteArray b;
        if (!Take(2, &b)) return false;
        *v = qFromLittleEndian<quint16>(b.constData());
        return true;
    }
    bool U32(quint32* v) {
        QByteArray b;
        if (!Take(4, &b)) return false;
        *v = qFromLittleEndian<quint32>(b.constData());
        return true;
    }
    // True only when every byte was consumed; UnpackMovie uses this to reject trailing bytes.
    bool AtEnd() const { return m_pos == m_data.size(); }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

}  // namespace

QByteArray PackMovie(const QList<MovieEntry>& entries) {
    QByteArray out(kMagic, sizeof kMagic);
    PutU16(out, kVersion);
    PutU16(out, static_cast<quint16>(entries.size()));
    for (const MovieEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        PutU16(out, static_cast<quint16>(name.size()));
        out.append(name);
        PutU32(out, static_cast<quint32>(e.data.size()));
        out.append(e.data);
    }
    return out;
}

std::optional<QList<MovieEntry>> UnpackMovie(const QByteArray& file, QString* error) {
    auto fail = [error](const char* why) -> std::optional<QList<MovieEntry>> {
        if (error) *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    Reader r(file);
    QByteArray magic;
    if (!r.Take(sizeof kMagic, &magic) || magic != QByteArray(kMagic, sizeof kMagic))
        return fail("not a movie file");
    quint16 version = 0, count = 0;
    if (!r.U16(&version) || version != kVersion) return fail("unknown movie version");
    if (!r.U16(&count)) return fail("movie header cut short");
    QList<MovieEntry> entries;
    QSet<QString> names;
    // Each entry is read as name length, name, data length, data. A shortfall at any of these four
    // reads fails the whole file and drops the entries read so far.
    for (int i = 0; i < count; ++i) {
        quint16 nameLen = 0;
        quint32 dataLen = 0;
        QByteArray name;
        MovieEntry e;
        if (!r.U16(&nameLen) || !r.Take(nameLen, &name) || !r.U32(&dataLen) ||
            !r.Take(static_cast<qsizetype>(dataLen), &e.data))
            return fail("movie entry cut short");
        e.name = QString::fromUtf8(name);
        // An empty name, or one already seen, fails the file, so names in the result are unique
        // and non-empty.
        if (e.name.isEmpty() || names.contains(e.name)) return fail("bad or repeated entry name");
        names.insert(e.name);
        entries.append(std::move(e));
    }
    if (!r.AtEnd()) return fail("bytes after the last movie entry");
    return entries;
}

}  // namespace mervane
