#pragma once

#include <cstdint>
#include <filesystem>

namespace mervane {

// The playing length of a sound file. The format is told by the file's content (a Standard MIDI
// File, RIFF WAVE, AMR-NB or AMR-WB storage format) and, for MP3, by an ID3 tag, a frame header
// or the extension ".mp3".
struct SoundLength {
    enum class Kind {
        Measured,    // milliseconds holds the length (0 for a sound with no time in it)
        NoLength,    // a file of a kind without a measurable length (a document, a video)
        Unreadable,  // the file cannot be opened, or it is a sound file that is damaged
    };
    Kind kind = Kind::Unreadable;
    std::int64_t milliseconds = 0;
};

SoundLength MeasureSoundLength(const std::filesystem::path& path);

// A length in seconds as the frame keeps it: milliseconds / 1000 rounded up.
inline int SoundSeconds(std::int64_t milliseconds) {
    return static_cast<int>((milliseconds + 999) / 1000);
}

}  // namespace mervane
