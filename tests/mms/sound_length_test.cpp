/*
 * Checks MeasureSoundLength against MIDI, RMI, WAV, AMR and MP3 images that are built in memory,
 * written into a scratch folder and measured back. The helpers below assemble each format from
 * little-endian fields. The tests separate three results: measured lengths, kinds of file that
 * have no length, and files that cannot be read. SoundSeconds is checked to round milliseconds up
 * to whole seconds.
 */
#include "mms/sound_length.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/mms/image_fixtures.h"

namespace mervane {
namespace {

using Kind = SoundLength::Kind;

// Emits the low `bytes` bytes of value, least significant first, so Le(16, 4) gives 0x10 and then
// three zero bytes. Any higher bytes are dropped.
std::string Le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// PCM, mono, 16 bits: two bytes per sample.
std::string Wav(std::uint32_t sampleRate, std::uint32_t dataBytes, const std::string& before = {}) {
    // Byte rate is sampleRate * 2 and block align is 2 because each mono 16-bit sample takes two
    // bytes. At 8000 Hz that is 16000 data bytes a second, so 32000 bytes give 2000 ms. `before`
    // lets a case put extra chunks between fmt and data.
    const std::string fmt = "fmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(sampleRate, 4) +
                            Le(sampleRate * 2, 4) + Le(2, 2) + Le(16, 2);
    const std::string data = "data" + Le(dataBytes, 4) + std::string(dataBytes, '\0');
    const std::string body = "WAVE" + fmt + before + data;
    // The RIFF size counts everything after itself, hence body.size(). The header before the data
    // bytes is 12 + 24 + 8 = 44 bytes.
    return "RIFF" + Le(body.size(), 4) + body;
}

// Each frame is its header byte followed by zeros, `bytes` bytes in total.
std::string Frames(int count, char header, int bytes) {
    std::string out;
    for (int i = 0; i < count; ++i) out += header + std::string(bytes - 1, '\0');
    return out;
}

// Silent MPEG-1 layer III frames, 128 kbit/s, 44.1 kHz, mono: 417 bytes and 1152 samples each.
std::string Mp3(int frames) {
    std::string frame("\xFF\xFB\x90\xC0", 4);
    frame.resize(417, '\0');
    std::string out;
    for (int i = 0; i < frames; ++i) out += frame;
    return out;
}

std::string Midi(std::uint32_t ticks) {  // one note of `ticks` at 96 per beat, 120 bpm
    // The delta before the note-off is a two-byte MIDI variable-length quantity: the high seven
    // bits with the continuation bit set, then the low seven. It only fits ticks below 16384.
    const std::string events =
        std::string("\x00\x90\x3C\x40", 4) + static_cast<char>(0x80 | (ticks >> 7)) +
        static_cast<char>(ticks & 0x7F) + "\x80\x3C\x40" + std::string("\x00\xFF\x2F\x00", 4);
    // The track length is written as a single byte after three zeros, so the events must stay
    // under 256 bytes.
    return std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14) + "MTrk" + std::string("\0\0\0", 3) +
           static_cast<char>(events.size()) + events;
}

TEST(MeasureSoundLength, MeasuresEachSoundFormat) {
    test::ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::int64_t expected;
    };
    // 4 * 96 ticks is four beats, which is 2000 ms at 120 bpm. The RMI case wraps the same MIDI
    // bytes in a RIFF RMID data chunk. The tagged WAV's LIST chunk declares 3 bytes but takes 4
    // with its pad, and 8000 data bytes follow, so 500 ms. AMR frames count 20 ms each: 50 → 1000,
    // 3 + 2 → 100, 10 + 1 → 220. MP3 lengths are frames × 1152 samples at 44100 Hz with integer
    // division, so 100 frames give 2612 ms.
    const Case cases[] = {
        {"tune.mid", Midi(4 * 96), 2000},
        {"tune.rmi", "RIFF" + Le(12 + Midi(4 * 96).size(), 4) + "RMIDdata" +
                         Le(Midi(4 * 96).size(), 4) + Midi(4 * 96),
         2000},
        {"plain.wav", Wav(8000, 32000), 2000},
        {"tagged.wav", Wav(8000, 8000, "LIST" + Le(3, 4) + std::string("abc\0", 4)),
         500},                                                      // odd chunk padded
        {"cut.wav", Wav(8000, 32000).substr(0, 44 + 16000), 1000},  // only what the file holds
        {"speech.amr", "#!AMR\n" + Frames(50, '\x3C', 32), 1000},
        {"mixed.amr", "#!AMR\n" + Frames(3, '\x04', 13) + Frames(2, '\x7C', 1), 100},
        {"wide.amr", "#!AMR-WB\n" + Frames(10, '\x44', 61) + Frames(1, '\x4C', 6), 220},
        {"song.mp3", Mp3(100), 100 * 1152 * 1000 / 44100},
        {"no-extension", std::string("ID3\x03\0\0\0\0\0\0", 10) + Mp3(10),
         10 * 1152 * 1000 / 44100},
    };
    // Each case must come back both Measured and with the exact milliseconds. The name is streamed
    // so a failure says which file.
    for (const Case& c : cases) {
        test::WriteBytes(folder / c.name, c.bytes);
        const SoundLength length = MeasureSoundLength(folder / c.name);
        EXPECT_EQ(length.kind, Kind::Measured) << c.name;
        EXPECT_EQ(length.milliseconds, c.expected) << c.name;
    }
}

TEST(MeasureSoundLength, TellsFilesWithoutALengthFromFilesThatCannotBeRead) {
    test::ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        Kind expected;
    };
    // Text and a bare 3GP box are kinds with no length. The others are damaged: a MIDI cut to 30
    // bytes, empty or non-MPEG bytes, a WAV with sample rate 0, an AMR frame header the case calls
    // reserved, and an AMR whose second 32-byte frame is cut to 8 bytes.
    const Case cases[] = {
        {"notes.txt", "plain text", Kind::NoLength},
        {"clip.3gp",
         std::string("\0\0\0\x18"
                     "ftyp3gp4",
                     12),
         Kind::NoLength},
        {"broken.mid", Midi(96).substr(0, 30), Kind::Unreadable},
        {"empty.mp3", "", Kind::Unreadable},
        {"noise.mp3", "this is no MPEG audio at all", Kind::Unreadable},
        {"rate0.wav", Wav(0, 100), Kind::Unreadable},
        {"reserved.amr", "#!AMR\n" + Frames(1, '\x64', 10), Kind::Unreadable},
        {"cut.amr", "#!AMR\n" + Frames(2, '\x3C', 32).substr(0, 40), Kind::Unreadable},
    };
    for (const Case& c : cases) {
        test::WriteBytes(folder / c.name, c.bytes);
        EXPECT_EQ(MeasureSoundLength(folder / c.name).kind, c.expected) << c.name;
    }
    // A name that does not exist and a folder both count as Unreadable, not NoLength.
    EXPECT_EQ(MeasureSoundLength(folder / "missing.mid").kind, Kind::Unreadable);
    EXPECT_EQ(MeasureSoundLength(folder.Path()).kind, Kind::Unreadable);
}

TEST(SoundSeconds, RoundsUp) {
    // Rounding is upward: 1 ms is one second and 2001 ms is three, while 0 stays 0.
    EXPECT_EQ(SoundSeconds(0), 0);
    EXPECT_EQ(SoundSeconds(1), 1);
    EXPECT_EQ(SoundSeconds(2000), 2);
    EXPECT_EQ(SoundSeconds(2001), 3);
}

}  // namespace
}  // namespace mervane
