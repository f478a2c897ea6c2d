/*
 * Holds the byte-size arithmetic and the reset and total bookkeeping of the MMS document model.
 * Reset returns every slot and the document's counters, marks and flags to a new document.
 * RecomputeTotals rebuilds totalSize and both bit marks from the slots, so it must run after slots
 * are filled by a load.
 */
#include "mms/mms_document.h"

#include <cstdio>

#include "common/gbk.h"

namespace mervane {

const char* const kUntitledDocumentName = "未命名";

std::int64_t SizeInTenthsKB(std::uint64_t bytes) {
    // Whole kilobytes give ten tenths each, and the remainder adds its truncated share. For
    // example, 1536 bytes gives 10 + 5 = 15, and the +1 below makes 16. Dividing before
    // multiplying keeps bytes * 10 from overflowing for huge sizes.
    const std::uint64_t tenths = bytes / 1024 * 10 + (bytes % 1024) * 10 / 1024;
    return static_cast<std::int64_t>(tenths + (bytes % 1024 != 0 ? 1 : 0));
}

std::string FormatTenthsKB(std::int64_t tenths) {
    char text[48];
    // A value of 234 tenths prints as "23.4K".
    std::snprintf(text, sizeof text, "%.1fK", static_cast<double>(tenths) / 10.0);
    return text;
}

void MMSFrame::ClearContent() {
    ImageFileFullName.clear();
    TxtFileFullName.clear();
    AudioFileFullName.clear();
    ImageFileShortName.clear();
    TxtFileShortName.clear();
    AudioFileShortName.clear();
    Text.clear();
    ImageFileSize = 0;
    ImageFileWidth = 0;
    ImageFileHeight = 0;
    AudioFileSize = 0;
    TxtFileSize = 0;
    AudioLen = 0;
}

void MMSFrame::Reset(std::uint16_t playTime) {
    ClearContent();
    TextIsPlaceholder = 1;
    PlayTime = playTime;
}

void MMSDocument::Reset(std::string_view defaultSubject, std::uint16_t defaultPlayTime) {
    subject = gbk::Cut(defaultSubject, kMaxSubjectBytes);
    for (MMSFrame& frame : frames) frame.Reset(defaultPlayTime);
    frameCount = 0;
    currentFrame = 0;
    totalSize = 0;
    soundMark = 0;
    textMark = 0;
    name = kUntitledDocumentName;
    modified = false;
    textChanged = false;
    submitted = false;
}

void MMSDocument::RecomputeTotals() {
    totalSize = 0;
    soundMark = 0;
    textMark = 0;
    for (int k = 0; k < kFrameCount; ++k) {
        const MMSFrame& frame = frames[k];
        totalSize += frame.Size();
        // Slot k sets bit k, and the twelve slots fit in the 16-bit marks.
        if (frame.HasSound()) soundMark |= static_cast<std::uint16_t>(1u << k);
        if (frame.HasText()) textMark |= static_cast<std::uint16_t>(1u << k);
    }
}

// This compares the string contents against the untitled name, not the pointers.
bool MMSDocument::IsUntitled() const { return name == kUntitledDocumentName; }

}  // namespace mervane
