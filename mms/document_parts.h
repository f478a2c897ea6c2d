#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mervane {

// What the document reader asks of the place a document's parts lie in. The program uses the
// file system (FileSystemParts); the fuzz target answers from memory. Paths are GBK.
class DocumentParts {
public:
    virtual ~DocumentParts() = default;

    // The full GBK path a value read from a document names (relative values are taken from
    // documentFolder), or nullopt when it leads outside the program folder.
    virtual std::optional<std::string> Resolve(std::string_view documentFolder,
                                               std::string_view value) = 0;
    // The length of a regular file, or nullopt when there is none.
    virtual std::optional<std::uint64_t> Length(const std::string& path) = 0;
    // The first maxBytes bytes of a file (the whole file when shorter), or nullopt.
    virtual std::optional<std::string> Read(const std::string& path, std::size_t maxBytes) = 0;
    // A picture's width and height, or nullopt when it cannot be read as a picture.
    virtual std::optional<std::pair<int, int>> PictureSize(const std::string& path) = 0;
    // A sound's length in whole seconds (rounded up); 0 when it cannot be measured.
    virtual int SoundLengthSeconds(const std::string& path) = 0;
    // Copies a file to another name in its folder (the frame's own temporary picture name);
    // false when it could not.
    virtual bool CopyBeside(const std::string& path, std::string_view newName) = 0;
};

}  // namespace mervane
