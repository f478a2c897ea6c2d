/*
 * Applies edits to the current frame of an MMSDocument while keeping several things in step: the
 * document's totalSize, its soundMark and textMark bit masks, and the frames' temporary pictures.
 * Each add works out the new part's size in tenths of KB and checks it with FitsLimit against the
 * size of the part it replaces. Only then does it change totalSize and the frame's fields.
 * Inserting or deleting a frame shifts the slots and renames each slot's own "TempImage<n>.jpg"
 * with it, so the file numbers follow the frame numbers. Each successful edit calls MarkChanged.
 */
#include "mms/frame_editor.h"

#include <system_error>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "mms/frame_temp_files.h"
#include "mms/prepare_image.h"
#include "mms/sound_length.h"

namespace mervane {

namespace {

// The search looks anywhere in the path, and the caller passes a path already folded to lower
// case.
bool Contains(const std::string& foldedPath, const char* part) {
    return foldedPath.find(part) != std::string::npos;
}

// Removes a file of ours that did not make it into a frame.
void Discard(const std::filesystem::path& file) { files::DeleteTree(file); }

}  // namespace

bool FrameEditor::FitsLimit(std::int64_t newSize, std::int64_t total, std::int64_t oldSize,
                            int limitKb) {
    // limitKb is in KB while the sizes are in tenths of KB, hence the factor of 10. Example: total
    // 480, old part 30, new part 60 and a limit of 50 KB give 60+480−30 = 510 > 500, so the part
    // is refused.
    return newSize + total - oldSize <= static_cast<std::int64_t>(limitKb) * 10;
}

void FrameEditor::SetMarks(int slot) {
    // slot is 0-based. Bit k of each mask tells whether frame k holds a sound or a text, and the
    // mask is recomputed from the frame each time.
    const auto bit = static_cast<std::uint16_t>(1u << slot);
    const MMSFrame& frame = m_document.frames[slot];
    m_document.soundMark = frame.HasSound() ? (m_document.soundMark | bit) : (m_document.soundMark & ~bit);
    m_document.textMark = frame.HasText() ? (m_document.textMark | bit) : (m_document.textMark & ~bit);
}

void FrameEditor::MoveTemporaryPicture(MMSFrame& slot, int from, int to) {
    // Nothing is moved for a slot with no picture, or for a slot whose picture is not the
    // temporary file numbered `from` (compared ignoring ASCII case). A user's own file stays where
    // it is.
    if (slot.ImageFileFullName.empty()) return;
    const std::filesystem::path own = tempfiles::FramePicture(m_tempFolder, from);
    const std::string held = files::GbkName(files::FsPath(slot.ImageFileFullName));
    if (!gbk::EqualsNoCaseAscii(held, files::GbkName(own))) return;
    const std::filesystem::path target = tempfiles::FramePicture(m_tempFolder, to);
    std::error_code error;
    std::filesystem::rename(files::FsPath(slot.ImageFileFullName), target, error);
    if (error) return;  // the slot keeps naming the file where it still lies
    slot.ImageFileFullName = files::GbkName(target);
    // The short name follows the new frame number.
    slot.ImageFileShortName = "TempImage" + std::to_string(to) + ".jpg";
}

bool FrameEditor::InsertFrame() {
    auto& frames = m_document.frames;
    // Every frame after the current one moves up a slot, so the last slot must be free or its
    // frame would be lost.
    if (!frames[MMSDocument::kFrameCount - 1].IsEmpty()) return false;
    const int current = m_document.currentFrame;
    // The loop runs downward so that each slot is copied before it is overwritten. Slot k-1 holds
    // frame k, which becomes frame k+1, so its temporary picture is renamed from k to k+1. Because
    // frame k+1 was renamed to k+2 in the step before, the name TempImage<k+1> is already free.
    for (int k = MMSDocument::kFrameCount - 1; k > current; --k) {
        MoveTemporaryPicture(frames[k - 1], k, k + 1);
        frames[k] = frames[k - 1];
        SetMarks(k);
    }
    // The current slot still holds a copy of the frame that now sits one slot later. Clearing it
    // gives the empty frame.
    frames[current].ClearContent();
    SetMarks(current);
    m_document.MarkChanged();
    return true;
}

void FrameEditor::DeleteFrame() {
    auto& frames = m_document.frames;
    const int current = m_document.currentFrame;
    // The deleted frame's parts leave totalSize before its slot is overwritten.
    m_document.totalSize -= frames[current].Size();
    // The loop runs upward. Slot k+1 (frame k+2) moves into slot k, and its temporary picture is
    // renamed to number k+1.
    for (int k = current; k < MMSDocument::kFrameCount - 1; ++k) {
        MoveTemporaryPicture(frames[k + 1], k + 2, k + 1);
        frames[k] = frames[k + 1];
        SetMarks(k);
    }
    // After the shift, the last slot duplicates the one before it, so it is cleared.
    frames[MMSDocument::kFrameCount - 1].ClearContent();
    SetMarks(MMSDocument::kFrameCount - 1);
    m_document.MarkChanged();
}

std::filesystem::path FrameEditor::FreshPictureFile() const {
    // The name comes from the 1-based current frame. FreshFile adds -2, -3 … while a name is
    // taken, so the frame's present picture survives while the new one is prepared.
    return tempfiles::FreshFile(m_tempFolder, "TempImage" + std::to_string(m_document.currentFrame + 1),
                                ".jpg");
}

FrameEditor::Outcome FrameEditor::AddPicture(const std::filesystem::path& source,
                                             const PictureSettings& settings, int limitKb,
                                             bool ownFile) {
    MMSFrame& frame = Current();
    const std::optional<PreparedImage> prepared = PrepareImage(source, FreshPictureFile(), settings);
    // On refusal, a scaled result is removed, and so is the source when it is a temporary file of
    // ours. An unscaled prepared path is left alone.
    auto discard = [&] {
        if (prepared && prepared->scaled) Discard(prepared->path);
        if (ownFile) Discard(source);
    };
    if (!prepared) {
        discard();
        return Outcome::Unreadable;
    }
    const std::int64_t size = SizeInTenthsKB(prepared->bytes);
    // The frame's present picture size is the old size this picture would replace.
    if (!FitsLimit(size, m_document.totalSize, frame.ImageFileSize, limitKb)) {
        discard();
        return Outcome::TooLarge;
    }
    std::filesystem::path used = prepared->path;
    // A picture that is our own file (scaled, or ownFile) is renamed to the frame's
    // TempImage<n>.jpg. An unscaled picture from elsewhere is referenced where it lies.
    if (prepared->scaled || ownFile) {
        // Only now does the new picture take the frame's own temporary name.
        const std::filesystem::path target = tempfiles::FramePicture(m_tempFolder, m_document.currentFrame + 1);
        std::error_code error;
        if (used != target) std::filesystem::rename(used, target, error);
        if (error) {
            discard();
            return Outcome::Unreadable;
        }
        // When the picture was scaled, the file moved was the prepared copy, so an own source is
        // now spare.
        if (ownFile && prepared->scaled) Discard(source);
        used = target;
    }
    // totalSize swaps the old picture size for the new one.
    m_document.totalSize += size - frame.ImageFileSize;
    frame.ImageFileFullName = files::GbkName(used);
    frame.ImageFileSize = size;
    frame.ImageFileWidth = prepared->width;
    frame.ImageFileHeight = prepared->height;
    m_document.MarkChanged();
    return Outcome::Done;
}

void FrameEditor::RemovePicture() {
    MMSFrame& frame = Current();
    m_document.totalSize -= frame.ImageFileSize;
    frame.ImageFileFullName.clear();
    frame.ImageFileSize = 0;
    frame.ImageFileWidth = 0;
    frame.ImageFileHeight = 0;
    m_document.MarkChanged();
}

FrameEditor::Outcome FrameEditor::AddSound(const std::string& gbkPath, int limitKb) {
    MMSFrame& frame = Current();
    const std::string folded = gbk::FoldCaseAscii(gbkPath);
    std::filesystem::path file = files::FsPath(gbkPath);
    std::optional<std::filesystem::path> copy;
    // A .midi file is copied into the temporary folder under a .mid name, then measured, and the
    // frame keeps the copy. Each failure path below removes that copy.
    if (Contains(folded, ".midi")) {
        copy = tempfiles::FreshFile(m_tempFolder, "TempAudio" + std::to_string(m_document.currentFrame + 1), ".mid");
        if (!files::CopyFile(file, *copy)) {
            Discard(*copy);
            return Outcome::Unreadable;
        }
        file = *copy;
    }
    auto fail = [&](Outcome outcome) {
        if (copy) Discard(*copy);
        return outcome;
    };
    int seconds = 0;
    // Paths containing ".mid" (which includes ".midi") or ".mp3" are measured, and a length of 0
    // seconds is refused. Any other file goes in with length 0.
    if (Contains(folded, ".mid") || Contains(folded, ".mp3")) {
        const SoundLength length = MeasureSoundLength(file);
        if (length.kind != SoundLength::Kind::Measured) return fail(Outcome::Unmeasurable);
        seconds = SoundSeconds(length.milliseconds);
        if (seconds <= 0) return fail(Outcome::Unmeasurable);
    }
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (error) return fail(Outcome::Unreadable);
    const std::int64_t size = SizeInTenthsKB(bytes);
    if (!FitsLimit(size, m_document.totalSize, frame.AudioFileSize, limitKb)) return fail(Outcome::TooLarge);

    m_document.totalSize += size - frame.AudioFileSize;
    // For a MIDI file the frame keeps the temporary copy; for any other file it keeps the given
    // path.
    frame.AudioFileFullName = copy ? files::GbkName(*copy) : gbkPath;
    frame.AudioFileSize = size;
    frame.AudioLen = seconds;
    SetMarks(m_document.currentFrame);
    m_document.MarkChanged();
    return Outcome::Done;
}

void FrameEditor::RemoveSound() {
    MMSFrame& frame = Current();
    m_document.totalSize -= frame.AudioFileSize;
    frame.AudioFileFullName.clear();
    frame.AudioFileSize = 0;
    frame.AudioLen = 0;
    SetMarks(m_document.currentFrame);
    m_document.MarkChanged();
}

FrameEditor::TextResult FrameEditor::SetText(const std::string& text, int limitKb,
                                             const ForbiddenWords& forbidden) {
    // Forbidden words are checked first, even for an empty text.
    if (auto finding = forbidden.Find(text)) return {Outcome::ForbiddenWord, std::move(finding)};
    MMSFrame& frame = Current();
    // An empty text has size 0 and skips the length and limit checks. Once past the forbidden-word
    // check, it therefore succeeds and removes the text.
    const std::int64_t size = text.empty() ? 0 : SizeInTenthsKB(text.size());
    if (!text.empty()) {
        if (text.size() > MMSDocument::kMaxTextBytes) return {Outcome::TextTooLong, std::nullopt};
        if (!FitsLimit(size, m_document.totalSize, frame.TxtFileSize, limitKb))
            return {Outcome::TooLarge, std::nullopt};
    }
    m_document.totalSize += size - frame.TxtFileSize;
    frame.Text = text;
    frame.TxtFileSize = size;
    // Any text set here, even an empty one, stops being a placeholder.
    frame.TextIsPlaceholder = 0;
    SetMarks(m_document.currentFrame);
    m_document.MarkChanged();
    return {Outcome::Done, std::nullopt};
}

void FrameEditor::RemoveText() {
    MMSFrame& frame = Current();
    m_document.totalSize -= frame.TxtFileSize;
    frame.Text.clear();
    frame.TxtFileSize = 0;
    SetMarks(m_document.currentFrame);
    m_document.MarkChanged();
}

bool FrameEditor::SetPlayTime(int seconds, bool allFrames) {
    // The accepted range includes both bounds, and any value in range fits the 16-bit PlayTime
    // field.
    if (seconds < MMSDocument::kMinPlayTime || seconds > MMSDocument::kMaxPlayTime) return false;
    const auto value = static_cast<std::uint16_t>(seconds);
    if (allFrames) {
        for (MMSFrame& frame : m_document.frames) frame.PlayTime = value;
    } else {
        Current().PlayTime = value;
    }
    m_document.MarkChanged();
    return true;
}

}  // namespace mervane
