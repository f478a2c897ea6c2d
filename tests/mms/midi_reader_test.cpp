/*
 * Checks MidiLengthMs, which takes the bytes of a Standard MIDI File and returns its playing
 * length in milliseconds, or an empty result when the file cannot be parsed. Small builders
 * assemble the files byte by byte from big-endian integers, variable-length delta times, MThd and
 * MTrk chunks and delta-prefixed events. Two case tables are run: one for lengths that must come
 * out exactly across tempo maps, formats 0 to 2 and SMPTE divisions, and one for malformed files
 * that must be refused.
 */
#include "mms/midi_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mervane {
namespace {

// Hand-made Standard MIDI Files.
std::string Be(std::uint32_t value, int bytes) {
    std::string out;
    // Writes the low `bytes` bytes of value, most significant first, so Be(6, 4) gives 00 00 00
    // 06.
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string VarLen(std::uint32_t value) {
    // Uses seven bits per byte, most significant group first, with the high bit set on every byte
    // except the last. For example, 256 gives 0x82 0x00, and any value below 128 stays a single
    // byte.
    std::string out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

std::string Header(int format, int tracks, int division) {
    // Header length 6, then format, track count and division, two bytes each.
    return "MThd" + Be(6, 4) + Be(format, 2) + Be(tracks, 2) + Be(division, 2);
}

// The chunk length counts only the event bytes, not the MTrk tag or the length field itself.
std::string Track(const std::string& events) { return "MTrk" + Be(events.size(), 4) + events; }

std::string Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter) {
    // A tempo meta event whose three data bytes give microseconds per quarter note.
    return VarLen(delta) + "\xFF\x51\x03" + Be(microsPerQuarter, 3);
}
std::string NoteOn(std::uint32_t delta) { return VarLen(delta) + "\x90\x3C\x40"; }
std::string NoteOff(std::uint32_t delta) { return VarLen(delta) + "\x80\x3C\x40"; }
// Building the string with an explicit length keeps the trailing zero byte, which a C string
// literal would cut off.
std::string End(std::uint32_t delta = 0) { return VarLen(delta) + std::string("\xFF\x2F\x00", 3); }

// One note of `ticks` at the default tempo.
std::string OneNote(std::uint32_t ticks) { return Track(NoteOn(0) + NoteOff(ticks) + End()); }

// With no tempo event the default of 500000 µs per quarter applies, so 4 * 96 ticks at division 96
// make 4 quarters, or 2000 ms. In the midway change, 192 ticks at 1 s per quarter take 2000 ms and
// the remaining 384 ticks at 0.25 s take 1000 ms.
TEST(MidiLengthMs, FollowsTracksTemposAndDivisions) {
    struct Case {
        const char* name;
        std::string file;
        std::int64_t expected;
    };
    const std::string runningStatus =  // note on, then two notes without repeating 0x90
        NoteOn(0) + VarLen(96) + std::string("\x3C\x00", 2) + VarLen(96) + "\x3E\x40" +
        VarLen(192) + std::string("\x3E\x00", 2);
    const std::string otherEvents =  // a sysex, a text meta event, a program change
        VarLen(0) + "\xF0\x03\x7E\x09\xF7" + VarLen(0) + "\xFF\x01\x02hi" + VarLen(0) + "\xC0\x05";
    // In the later-track tempo case, the 384-tick note spends 192 ticks at the default tempo (1000
    // ms) and 192 at 1 s (2000 ms). Running status sums to 96 + 96 + 192 ticks, or 2000 ms. SMPTE
    // divisions give ticks per second directly: 25 × 40 = 1000, so 2500 ticks last 2500 ms, and 30
    // × 10 = 300, so 300 ticks last 1000 ms whatever the tempo.
    const Case cases[] = {
        {"four beats at 120 bpm", Header(0, 1, 96) + OneNote(4 * 96), 2000},
        {"end of track delta counts", Header(0, 1, 96) + Track(NoteOn(0) + NoteOff(96) + End(96)),
         1000},
        {"tempo changes midway",
         Header(0, 1, 96) +
             Track(Tempo(0, 1000000) + NoteOn(0) + Tempo(2 * 96, 250000) + NoteOff(4 * 96) + End()),
         2000 + 1000},
        {"format 1: tempo track governs the longest track",
         Header(1, 3, 480) + Track(Tempo(0, 1000000) + End()) + OneNote(480) + OneNote(4 * 480),
         4000},
        {"format 1: tempo change in a later track applies to all",
         Header(1, 2, 96) + OneNote(4 * 96) + Track(Tempo(2 * 96, 1000000) + End()), 1000 + 2000},
        {"format 2: tracks play one after another, each with its tempo",
         Header(2, 2, 96) + Track(Tempo(0, 1000000) + NoteOn(0) + NoteOff(96) + End()) +
             OneNote(96),
         1000 + 500},
        {"running status", Header(0, 1, 96) + Track(runningStatus + End()), 2000},
        {"sysex and meta events",
         Header(0, 1, 96) + Track(otherEvents + NoteOn(0) + NoteOff(96) + End()), 500},
        {"two-byte delta", Header(0, 1, 128) + OneNote(256), 1000},
        {"SMPTE 25 fps, 40 ticks per frame", Header(0, 1, 0xE728) + OneNote(2500), 2500},
        {"SMPTE 30 fps ignores tempo",
         Header(0, 1, 0xE20A) + Track(Tempo(0, 1000000) + NoteOn(0) + NoteOff(300) + End()), 1000},
        {"foreign chunk skipped", Header(0, 1, 96) + "XFIR" + Be(2, 4) + "ab" + OneNote(96), 500},
        {"longer header", "MThd" + Be(8, 4) + Be(0, 2) + Be(1, 2) + Be(96, 2) + "zz" + OneNote(96),
         500},
        {"track without end of track", Header(0, 1, 96) + Track(NoteOn(0) + NoteOff(96)), 500},
        {"no tracks", Header(1, 0, 96), 0},
    };
    // The ASSERT stops at the first case that fails to parse and names it, so a refused file never
    // reaches the comparison.
    for (const Case& c : cases) {
        const auto ms = MidiLengthMs(c.file);
        ASSERT_TRUE(ms) << c.name;
        EXPECT_EQ(*ms, c.expected) << c.name;
    }
}

// Each case breaks one rule: truncation, fewer tracks than announced, a data byte with no earlier
// status, an event crossing a track length of 3, a delta longer than four bytes, a meta length
// past the data, a zero division, an unknown SMPTE rate or format 3.
TEST(MidiLengthMs, RefusesBrokenFiles) {
    const std::string good = Header(0, 1, 96) + OneNote(96);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a MIDI file", "RIFF....WAVE"},
        {"cut in the header", good.substr(0, 10)},
        {"cut in the track", good.substr(0, good.size() - 1)},
        {"fewer tracks than announced", Header(1, 2, 96) + OneNote(96)},
        {"data byte without a status", Header(0, 1, 96) + Track(VarLen(0) + "\x3C\x40" + End())},
        {"event running past its track",
         Header(0, 1, 96) + "MTrk" + Be(3, 4) + std::string("\x00\x90\x3C", 3) + "\x40" + End()},
        {"delta of five bytes",
         Header(0, 1, 96) + Track("\x81\x81\x81\x81\x01" + NoteOn(0) + End())},
        {"meta event longer than its track",
         Header(0, 1, 96) + Track(VarLen(0) + "\xFF\x01\x7F" + "short")},
        {"division 0", Header(0, 1, 0) + OneNote(96)},
        {"unknown SMPTE rate", Header(0, 1, 0xE028) + OneNote(96)},
        {"format 3", Header(3, 1, 96) + OneNote(96)},
    };
    for (const Case& c : cases) EXPECT_FALSE(MidiLengthMs(c.file)) << c.name;
}

}  // namespace
}  // namespace mervane
