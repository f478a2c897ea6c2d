#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The files of "TempMMSFile" that hold the frames' new pictures and sounds until they are saved.
namespace mervane::tempfiles {

// "TempImage%d.jpg": the picture prepared for the frame with the 1-based number.
std::filesystem::path FramePicture(const std::filesystem::path& tempFolder, int frameNumber);

// A name no file in the folder has yet: "<stem><ext>", else "<stem>-2<ext>", "<stem>-3<ext>", …
// A new part is written there, so nothing a frame still uses is ever overwritten.
std::filesystem::path FreshFile(const std::filesystem::path& tempFolder, std::string_view stem,
                                std::string_view extension);

// Writes an image handed over from the clipboard (any encoding QImage reads) as an uncompressed
// bitmap under a fresh "Clipboard*.bmp", one file per pasted image; nullopt when the bytes hold
// no picture or the file cannot be written.
std::optional<std::filesystem::path> SaveClipboardBitmap(std::string_view imageBytes,
                                                         const std::filesystem::path& tempFolder);

}  // namespace mervane::tempfiles
