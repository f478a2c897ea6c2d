/*
 * Computes a Standard MIDI File's playing length in milliseconds, or nullopt for malformed data.
 * ByteReader walks the header and the track chunks. ReadTrack walks each track's events to get its
 * end tick and tempo changes. MetricalMicros turns ticks into time under a tempo map, while
 * SMPTE-timed files convert ticks at a fixed rate instead. Format 2 tracks are added together,
 * while format 0 and 1 tracks share one merged tempo map and the longest track gives the length.
 */
#include "mms/midi_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace mervane {

namespace {

// The format's default tempo, used until the first tempo change.
constexpr std::uint32_t kDefaultTempoUs = 500000;  // 120 beats per minute

// Reads big-endian fields and variable-length quantities; any read past the end clears ok.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    // After a failure the position sits at the end, so AtEnd is true and reading loops stop.
    bool AtEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

    std::uint32_t Byte() {
        if (AtEnd()) return Fail();
        return static_cast<unsigned char>(m_bytes[m_pos++]);
    }
    std::uint32_t Big(int count) {
        std::uint32_t value = 0;
        // Bytes are combined most significant first: 0x01 0xE0 read with count 2 gives 480.
        for (int i = 0; i < count; ++i) value = (value << 8) | Byte();
        return value;
    }
    // At most four bytes, as the format allows.
    std::uint32_t VarLen() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = Byte();
            // Seven bits come from each byte and a clear top bit ends the value: 0x81 0x00 gives
            // 128.
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        return Fail();
    }
    // An overlong request fails and returns an empty view, without taking the bytes that remain.
    std::string_view Take(std::size_t count) {
        if (count > Left()) {
            Fail();
            return {};
        }
        const std::string_view part = m_bytes.substr(m_pos, count);
        m_pos += count;
        return part;
    }
    void Skip(std::size_t count) { Take(count); }

private:
    // Failing returns 0, so callers can go on with harmless zero values and check Ok once
    // afterwards.
    std::uint32_t Fail() {
        m_ok = false;
        m_pos = m_bytes.size();
        return 0;
    }
    std::string_view m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

struct Track {
    std::uint64_t endTick = 0;
    std::vector<TempoChange> tempos;
};

int ChannelDataBytes(std::uint32_t status) {
    const std::uint32_t kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; the other channel messages carry
    // two.
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::optional<Track> ReadTrack(std::string_view chunk) {
    ByteReader in(chunk);
    Track track;
    std::uint64_t tick = 0;
    std::uint32_t running = 0;
    while (!in.AtEnd()) {
        tick += in.VarLen();
        std::uint32_t status = in.Byte();
        if (status < 0x80) {
            if (running == 0) return std::nullopt;  // data without a status
            status = running;
            // Under running status the byte just read was the first data byte: a note-on skips one
            // more byte, a program change none.
            in.Skip(ChannelDataBytes(status) - 1);  // the byte read was the first data byte
        } else if (status < 0xF0) {
            running = status;
            in.Skip(ChannelDataBytes(status));
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            in.Skip(in.VarLen());
        } else if (status == 0xFF) {
            running = 0;
            const std::uint32_t type = in.Byte();
            const std::string_view data = in.Take(in.VarLen());
            if (type == 0x51 && data.size() == 3) {
                const auto b = [&](int i) { return static_cast<unsigned char>(data[i]); };
                const std::uint32_t tempo = (b(0) << 16) | (b(1) << 8) | b(2);
                // A zero tempo is not recorded.
                if (tempo > 0) track.tempos.push_back({tick, tempo});
            }
            if (type == 0x2F) {
                // A track is accepted only when every read up to its end marker worked.
                if (!in.Ok()) return std::nullopt;
                track.endTick = tick;
                return track;  // anything after the end of the track is not played
            }
        } else {
            return std::nullopt;  // system messages have no place in a file
        }
        if (!in.Ok()) return std::nullopt;
        track.endTick = tick;
    }
    return track;
}

// Microseconds from tick 0 to endTick; tempos sorted by tick.
double MetricalMicros(std::uint64_t endTick, const std::vector<TempoChange>& tempos,
                      std::uint32_t ticksPerQuarter) {
    double micros = 0;
    std::uint64_t at = 0;
    std::uint32_t tempo = kDefaultTempoUs;
    for (const TempoChange& change : tempos) {
        if (change.tick >= endTick) break;
        // Each stretch lasts ticks × tempo / ticksPerQuarter microseconds: 960 ticks at 500000 µs
        // with 480 ticks per quarter gives 1000000 µs.
        micros += static_cast<double>(change.tick - at) * tempo / ticksPerQuarter;
        at = change.tick;
        tempo = change.microsPerQuarter;
    }
    return micros + static_cast<double>(endTick - at) * tempo / ticksPerQuarter;
}

}  // namespace

std::optional<std::int64_t> MidiLengthMs(std::string_view bytes) {
    ByteReader in(bytes);
    if (in.Take(4) != "MThd") return std::nullopt;
    const std::uint32_t headerLength = in.Big(4);
    // The declared header length must fit in the bytes that remain, so skipping its extra bytes
    // cannot fail.
    if (!in.Ok() || headerLength < 6 || headerLength > in.Left()) return std::nullopt;
    const std::uint32_t format = in.Big(2);
    const std::uint32_t trackCount = in.Big(2);
    const std::uint32_t division = in.Big(2);
    in.Skip(headerLength - 6);
    if (format > 2) return std::nullopt;

    // SMPTE time: ticks per second are frames per second (29 stands for 29.97) times ticks per
    // frame; tempo changes do not apply.
    double smpteTicksPerSecond = 0;
    if (division & 0x8000) {
        // The high byte holds the frame rate as a negative number: 0xE728 gives 256 − 231 = 25 fps
        // and 0x28 = 40 ticks per frame, so 1000 ticks per second.
        const int fps = 256 - static_cast<int>(division >> 8);
        const int ticksPerFrame = static_cast<int>(division & 0xFF);
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
            return std::nullopt;
        smpteTicksPerSecond = (fps == 29 ? 29.97 : fps) * ticksPerFrame;
    } else if (division == 0) {
        return std::nullopt;
    }

    std::vector<Track> tracks;
    // Non-track chunks do not count toward trackCount. If the file runs out before enough tracks
    // are found, Take fails and nullopt is returned.
    while (tracks.size() < trackCount) {
        const std::string_view type = in.Take(4);
        const std::string_view chunk = in.Take(in.Big(4));
        if (!in.Ok()) return std::nullopt;
        if (type != "MTrk") continue;  // chunks of other kinds are skipped
        std::optional<Track> track = ReadTrack(chunk);
        if (!track) return std::nullopt;
        tracks.push_back(std::move(*track));
    }

    const auto micros = [&](const Track& t, const std::vector<TempoChange>& tempos) {
        return smpteTicksPerSecond > 0 ? static_cast<double>(t.endTick) * 1e6 / smpteTicksPerSecond
                                       : MetricalMicros(t.endTick, tempos, division);
    };
    double total = 0;
    // Format 2 tracks play one after another, each under its own tempos. The other formats play
    // together under every track's tempo changes.
    if (format == 2) {
        for (const Track& t : tracks) total += micros(t, t.tempos);
    } else {
        std::vector<TempoChange> tempos;
        for (const Track& t : tracks) tempos.insert(tempos.end(), t.tempos.begin(), t.tempos.end());
        std::stable_sort(
            tempos.begin(), tempos.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        for (const Track& t : tracks) total = std::max(total, micros(t, tempos));
    }
    // Whole microseconds first, so that a length of exact milliseconds computed in floating
    // point is not cut one short.
    constexpr double kMaxMicros = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    // The total is capped so the rounding stays in range. The integer division then truncates:
    // 1999999.9999 µs rounds to 2000000 and gives 2000 ms.
    return std::llround(std::min(total, kMaxMicros)) / 1000;
}

}  // namespace mervane
