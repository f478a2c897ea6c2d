#pragma once

#include <string>

namespace mervane {

class Ui;

// The media device that plays a frame's sound. Timer 100 is its watchdog: once the sound's
// length plus 2 seconds has passed, or nothing plays any more, the device is closed.
class FrameSoundPlayer {
public:
    explicit FrameSoundPlayer(Ui& ui) : m_ui(ui) {}

    // Plays a MIDI, MP3, WAV or AMR file (GBK path) in place of any sound playing; other files
    // and sounds the device cannot play are not played. fallbackSeconds: the length to watch
    // when the file's own cannot be measured.
    bool Play(const std::string& gbkPath, int fallbackSeconds);
    // One tick of timer 100.
    void OnWatchdogTick();
    void Close();
    bool IsOpen() const { return m_open; }

    // The kinds of sound the device plays, by the path's extension.
    static bool IsPlayable(const std::string& gbkPath);

private:
    Ui& m_ui;
    bool m_open = false;
    int m_elapsedSeconds = 0;
    int m_lengthSeconds = 0;
};

}  // namespace mervane
