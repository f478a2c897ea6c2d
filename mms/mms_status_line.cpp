/*
 * Formats the status line from the current frame's picture, sound or attachment and text sizes and
 * the document total, each passed through FormatTenthsKB.
 */
#include "mms/mms_status_line.h"

namespace mervane {

std::string MmsStatusLine(std::string_view action, const MMSDocument& document) {
    const MMSFrame& frame = document.frames[document.currentFrame];
    // currentFrame is 0-based, so slot 0 is shown as frame 1.
    std::string line = "【" + std::string(action) + "】 第" + std::to_string(document.currentFrame + 1) +
                       "帧,图片:" + std::to_string(frame.ImageFileWidth) + "X" +
                       std::to_string(frame.ImageFileHeight) + "(" + FormatTenthsKB(frame.ImageFileSize) + ")";
    // A nonzero AudioLen marks the file as a sound and adds its length in seconds; otherwise the
    // same size is shown as an attachment.
    if (frame.AudioLen != 0) {
        line += ",声音:" + FormatTenthsKB(frame.AudioFileSize) + "(" + std::to_string(frame.AudioLen) + "s)";
    } else {
        line += ",附件:" + FormatTenthsKB(frame.AudioFileSize);
    }
    line += ",文字:" + FormatTenthsKB(frame.TxtFileSize) + ",总文件大小:" + FormatTenthsKB(document.totalSize);
    return line;
}

}  // namespace mervane
