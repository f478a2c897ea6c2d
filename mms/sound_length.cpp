#include "mms/sound_length.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "mms/midi_reader.h"

namespace mervane {

namespace {

using Kind = SoundLength::Kind;

SoundLength Measured(std::int64_t ms) { return {Kind::Measured, ms}; }
const SoundLength kUnreadable{Kind::Unreadable, 0};

std::uint32_t Little32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}

std::optional<std::string> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// RIFF chunks after the form type: the body of the first chunk of `id`, cut to the bytes the
// file holds (a streaming writer may leave the size open).
std::optional<std::string_view> RiffChunk(std::string_view riff, std::string_view id) {
    std::size_t at = 12;
    while (at + 8 <= riff.size()) {
        const std::uint32_t size = Little32(riff, at + 4);
        const std::size_t body = at + 8;
        if (riff.substr(at, 4) == id)
            return riff.substr(body, std::min<std::size_t>(size, riff.size() - body));
        at = body + size + (size & 1);  // chunks are padded to even sizes
        if (at < body) break;
    }
    return std::nullopt;
}

// Length = data bytes / bytes per second of the "fmt " chunk.
SoundLength WavLength(std::string_view riff) {
    const auto format = RiffChunk(riff, "fmt ");
    const auto data = RiffChunk(riff, "data");
    if (!format || !data || format->size() < 16) return kUnreadable;
    const std::uint32_t byteRate = Little32(*format, 8);
    if (byteRate == 0) return kUnreadable;
    return Measured(static_cast<std::int64_t>(data->size()) * 1000 / byteRate);
}

// The AMR storage format: a magic line, then frames of 20 ms, each a header byte whose frame
// type gives its size. Frame types without a size of their own (reserved ones) make the walk
// impossible, as does a cut last frame: such a file is damaged.
SoundLength AmrLength(std::string_view bytes, std::size_t magicLength,
                      const std::array<int, 16>& frameBytes) {
    std::int64_t frames = 0;
    for (std::size_t at = magicLength; at < bytes.size(); ++frames) {
        const unsigned header = static_cast<unsigned char>(bytes[at]);
        const int size = frameBytes[(header >> 3) & 0x0F];
        if ((header & 0x83) != 0 || size == 0 || bytes.size() - at < static_cast<std::size_t>(size))
            return kUnreadable;
        at += size;
    }
    return Measured(frames * 20);
}

constexpr std::array<int, 16> kAmrNbFrameBytes = {13, 14, 16, 18, 20, 21, 27, 32,
                                                  6,  0,  0,  0,  0,  0,  0,  1};
constexpr std::array<int, 16> kAmrWbFrameBytes = {18, 24, 33, 37, 41, 47, 51, 59,
                                                  61, 6,  0,  0,  0,  0,  1,  1};

SoundLength Mp3Length(const std::filesystem::path& path) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> handle(mpg123_new(nullptr, &error),
                                                                    &mpg123_delete);
    if (!handle) return kUnreadable;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) return kUnreadable;
    long rate = 0;
    int channels = 0, encoding = 0;
    // Scanning counts every frame, so a file without a length header still measures exactly.
    const bool ok = mpg123_scan(handle.get()) == MPG123_OK &&
                    mpg123_getformat(handle.get(), &rate, &channels, &encoding) == MPG123_OK;
    const off_t samples = ok ? mpg123_length(handle.get()) : MPG123_ERR;
    mpg123_close(handle.get());
    if (!ok || samples <= 0 || rate <= 0) return kUnreadable;
    return Measured(static_cast<std::int64_t>(samples) * 1000 / rate);
}

bool LooksLikeMp3(std::string_view head, const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool frameSync = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                           (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
    return ext == ".mp3" || head.substr(0, 3) == "ID3" || frameSync;
}

}  // namespace

SoundLength MeasureSoundLength(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return kUnreadable;
    std::string head(12, '\0');
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return kUnreadable;
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
    }
    const bool riff = head.size() == 12 && head.starts_with("RIFF");
    const bool midi = head.starts_with("MThd") || (riff && head.substr(8, 4) == "RMID");
    const bool wav = riff && head.substr(8, 4) == "WAVE";
    const bool amrNb = head.starts_with("#!AMR\n");
    const bool amrWb = head.starts_with("#!AMR-WB\n");
    if (!midi && !wav && !amrNb && !amrWb) {
        if (LooksLikeMp3(head, path)) return Mp3Length(path);
        return {Kind::NoLength, 0};
    }

    const std::optional<std::string> bytes = ReadAll(path);
    if (!bytes) return kUnreadable;
    if (wav) return WavLength(*bytes);
    if (amrNb) return AmrLength(*bytes, 6, kAmrNbFrameBytes);
    if (amrWb) return AmrLength(*bytes, 9, kAmrWbFrameBytes);
    std::string_view smf = *bytes;
    if (riff) {  // RMID: a Standard MIDI File in the RIFF "data" chunk
        const auto data = RiffChunk(smf, "data");
        if (!data) return kUnreadable;
        smf = *data;
    }
    const std::optional<std::int64_t> ms = MidiLengthMs(smf);
    return ms ? Measured(*ms) : kUnreadable;
}

}  // namespace mervane
