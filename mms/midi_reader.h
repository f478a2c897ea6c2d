#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mervane {

// The playing length of a Standard MIDI File (format 0, 1 or 2; metrical or SMPTE division)
// held in memory: the time of the last event (end of track included) of the longest track,
// following every tempo change. Tracks of format 0 and 1 play together and share one tempo map
// (tempo changes are taken from every track, as players merge them); tracks of format 2 play one
// after another, each with its own tempo. nullopt when the bytes are not a complete MIDI file: a
// missing header, a chunk or an event running past the end of the file or of its track.
std::optional<std::int64_t> MidiLengthMs(std::string_view bytes);

}  // namespace mervane
