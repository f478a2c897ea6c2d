#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "mms/mms_document.h"
#include "mms/picture_settings.h"
#include "shell/forbidden_words.h"

namespace mervane {

// The edits of the document's current frame under the size limits: frames inserted and
// deleted, pictures, sounds, texts and play times. Windowless: the MMS page and the command
// line call it and turn its outcomes into their own words.
//
// A refused or failed edit leaves the frame exactly as it was. A new picture or sound is
// written to a fresh file of the temporary folder first; the frame's own temporary picture
// "TempImage%d.jpg" is replaced only once every check has passed.
class FrameEditor {
public:
    enum class Outcome {
        Done,
        TooLarge,       // the document would exceed the size limit
        TextTooLong,    // a frame's text over 20 KB
        ForbiddenWord,  // the text holds a forbidden word
        Unmeasurable,   // a MIDI or MP3 sound whose length cannot be measured
        Unreadable,     // the file cannot be read, prepared or put in place
    };

    struct TextResult {
        Outcome outcome = Outcome::Done;
        std::optional<ForbiddenWords::Finding> finding;  // for ForbiddenWord
    };

    // tempFolder: the program's "TempMMSFile".
    FrameEditor(MMSDocument& document, std::filesystem::path tempFolder)
        : m_document(document), m_tempFolder(std::move(tempFolder)) {}

    // True when a part of newSize replacing one of oldSize keeps the document within limitKb
    // (all sizes in tenths of KB).
    static bool FitsLimit(std::int64_t newSize, std::int64_t total, std::int64_t oldSize, int limitKb);

    // An empty frame before the current one; false when the twelfth slot is in use.
    bool InsertFrame();
    // Removes the current frame; the later ones move down.
    void DeleteFrame();

    // A picture for the current frame, prepared with the settings. ownFile: the source is a
    // temporary file of ours (the picture editor's output), to be moved in place or removed.
    Outcome AddPicture(const std::filesystem::path& source, const PictureSettings& settings,
                       int limitKb, bool ownFile = false);
    void RemovePicture();

    // A sound or attachment for the current frame (GBK path). MIDI and MP3 files are measured;
    // every other file is an attachment of length 0.
    Outcome AddSound(const std::string& gbkPath, int limitKb);
    void RemoveSound();

    // The current frame's text; an empty text removes it.
    TextResult SetText(const std::string& text, int limitKb, const ForbiddenWords& forbidden);
    void RemoveText();

    // Play time of the current frame, or of all twelve; false outside 1 to 600 seconds.
    bool SetPlayTime(int seconds, bool allFrames);

    // The fresh file a new picture of the current frame is to be written to.
    std::filesystem::path FreshPictureFile() const;

private:
    MMSFrame& Current() { return m_document.frames[m_document.currentFrame]; }
    void SetMarks(int slot);
    // Moves the temporary picture of frame number `from` to that of `to` when the slot holds
    // it, so that a later picture prepared for `from` does not overwrite it.
    void MoveTemporaryPicture(MMSFrame& slot, int from, int to);

    MMSDocument& m_document;
    std::filesystem::path m_tempFolder;
};

}  // namespace mervane
