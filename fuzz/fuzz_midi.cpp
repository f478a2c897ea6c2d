// Bytes of any content are measured as a Standard MIDI File without crashing, reading past the
// buffer or overflowing: a length, when there is one, is never negative, and the same bytes
// always measure the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mms/midi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto ms = mervane::MidiLengthMs(bytes);
    if (ms && *ms < 0) std::abort();
    if (mervane::MidiLengthMs(bytes) != ms) std::abort();
    return 0;
}
