#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/ui.h"
#include "mms/mms_document.h"

namespace mervane {

// The preview of the document as a handset shows it: the subject, then page by page each
// frame's picture, text and attachment name under a page separator. Empty slots are skipped,
// so the pages are the frames that would be sent, numbered as they are sent. nullopt when no
// frame holds anything. Pictures too wide for the body are written, each to its own
// "Preview%d.jpg" of tempFolder.
std::optional<MmsPreviewForm> BuildMmsPreview(const MMSDocument& document,
                                              const std::filesystem::path& programFolder,
                                              const std::filesystem::path& tempFolder);

// The picture the preview shows for a frame's picture (GBK paths): GIFs, and pictures at most
// 212 pixels wide that are not PNG, as they are; any other picture scaled to at most 212
// pixels wide and written as JPEG to displayFile. A picture that cannot be read or written is
// shown from its own path.
std::string PreviewPicture(const std::string& gbkPath, const std::filesystem::path& displayFile);

}  // namespace mervane
