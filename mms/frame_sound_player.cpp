/*
 * Drives the UI's media device for one frame sound at a time. Play closes any open sound, starts
 * the new one and records its length. Each watchdog tick counts one second, and the device is
 * closed once that length plus 2 seconds has passed or the device stops playing.
 */
#include "mms/frame_sound_player.h"

#include "common/file_names.h"
#include "common/gbk.h"
#include "common/ui.h"
#include "mms/gbk_path.h"
#include "mms/sound_length.h"

namespace mervane {

bool FrameSoundPlayer::IsPlayable(const std::string& gbkPath) {
    // Only the bare name's extension counts, compared ignoring ASCII case. ".MP3" passes, while
    // "x.mp3.txt" does not.
    const std::string extension = gbk::FoldCaseAscii(gbkpath::Extension(gbkPath));
    for (const char* playable : {".mid", ".midi", ".mp3", ".wav", ".amr"})
        if (extension == playable) return true;
    return false;
}

bool FrameSoundPlayer::Play(const std::string& gbkPath, int fallbackSeconds) {
    Close();
    if (!IsPlayable(gbkPath) || !m_ui.PlayMedia(gbkPath)) return false;
    const SoundLength length = MeasureSoundLength(files::FsPath(gbkPath));
    m_lengthSeconds = length.kind == SoundLength::Kind::Measured ? SoundSeconds(length.milliseconds)
                                                                 : fallbackSeconds;
    m_elapsedSeconds = 0;
    m_open = true;
    return true;
}

void FrameSoundPlayer::OnWatchdogTick() {
    if (!m_open) return;
    ++m_elapsedSeconds;
    // For example, with a length of 5 seconds the device is closed on the seventh tick at the
    // latest.
    if (m_elapsedSeconds >= m_lengthSeconds + 2 || !m_ui.MediaPlaying()) Close();
}

void FrameSoundPlayer::Close() {
    if (!m_open) return;
    m_ui.CloseMedia();
    m_open = false;
}

}  // namespace mervane
