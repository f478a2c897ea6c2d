#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mervane {

// An MMS size in tenths of a kilobyte: bytes * 10 / 1024, plus 1 unless bytes is a multiple of
// 1024 (1 byte -> 1, 1024 -> 10, 1025 -> 11). Byte counts and sizes are 64-bit: a large file
// must not wrap into a small size.
std::int64_t SizeInTenthsKB(std::uint64_t bytes);
// "23.4K", as the status line shows a size in tenths of a kilobyte.
std::string FormatTenthsKB(std::int64_t tenths);

// One frame slot of the MMS document. Paths are GBK (separators '/' or '\'); sizes are tenths
// of KB; an empty path means the part is absent.
struct MMSFrame {
    std::uint16_t PlayTime = 5;  // seconds, 1 to 600
    std::string ImageFileFullName;
    std::string TxtFileFullName;  // where the text was read from; informational
    std::string AudioFileFullName;
    std::string ImageFileShortName;  // as last written ("z007.jpg")
    std::string TxtFileShortName;
    std::string AudioFileShortName;
    int TextIsPlaceholder = 1;  // 1 while the editor shows the hint instead of a text
    std::string Text;
    std::int64_t ImageFileSize = 0;
    int ImageFileWidth = 0;
    int ImageFileHeight = 0;
    std::int64_t AudioFileSize = 0;
    std::int64_t TxtFileSize = 0;
    int AudioLen = 0;  // seconds; 0 for an attachment that does not play

    bool HasPicture() const { return !ImageFileFullName.empty(); }
    bool HasSound() const { return !AudioFileFullName.empty(); }
    bool HasText() const { return !Text.empty(); }
    bool IsEmpty() const { return !HasPicture() && !HasSound() && !HasText(); }
    // Picture + sound + text size.
    std::int64_t Size() const { return ImageFileSize + AudioFileSize + TxtFileSize; }

    // Empties paths, short names, text and sizes; play time and TextIsPlaceholder stay (a frame
    // inserted or emptied by deletion).
    void ClearContent();
    // A new document's slot: content cleared, TextIsPlaceholder 1, the given play time.
    void Reset(std::uint16_t playTime);
};

// The MMS being composed: subject, twelve frame slots and the state around them. Texts are GBK.
// One instance lives as long as the main window; the document commands, the frame editing and
// the send snapshot all work on it.
struct MMSDocument {
    static constexpr int kFrameCount = 12;
    static constexpr std::size_t kMaxSubjectBytes = 60;
    static constexpr std::size_t kMaxNameBytes = 32;
    static constexpr int kMinPlayTime = 1;
    static constexpr int kMaxPlayTime = 600;
    // What the frame-text editor holds and what one frame's text may weigh (20 KB).
    static constexpr std::size_t kMaxTextBytes = 20480;

    // Counters of the short names "z%03d" the writer hands out; never reset while the program
    // runs, so two saves write different short names.
    struct ShortNameCounters {
        int picture = 1;
        int sound = 1;
        int text = 1;
    };

    std::string subject;  // at most 60 bytes
    std::array<MMSFrame, kFrameCount> frames;
    int frameCount = 0;           // frames of the last open or save; not kept up to date by editing
    int currentFrame = 0;         // 0 to 11
    std::int64_t totalSize = 0;   // tenths of KB: the sum of every slot's Size()
    std::uint16_t soundMark = 0;  // bit k: slot k has a sound or attachment
    std::uint16_t textMark = 0;   // bit k: slot k has a text
    std::string name;             // "未命名" for a new document
    bool modified = false;
    bool textChanged = false;
    bool submitted = false;
    ShortNameCounters shortNames;

    // The model of a new document: the subject given, every slot Reset with the play time,
    // counts, marks, total, current frame and flags 0, name "未命名". The counters stay.
    void Reset(std::string_view defaultSubject, std::uint16_t defaultPlayTime);
    // Recomputes the total and both marks from the slots (after a load).
    void RecomputeTotals();
    bool IsUntitled() const;
    // Every content change: modified set, submitted cleared.
    void MarkChanged() {
        modified = true;
        submitted = false;
    }
};

// "未命名", the name of a document that was never saved.
extern const char* const kUntitledDocumentName;

}  // namespace mervane
