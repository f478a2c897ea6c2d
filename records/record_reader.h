#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace mervane {

// Reads record files back. The fields before the text are taken by position (whatever their
// section lines say); the text runs up to the closing sections, which are taken from the end of
// the file, so a message whose own lines look like "[MSGID]" or "[接收通道]" reads back whole.
// A file without those closing sections ends its text at the first such line instead, and a
// file cut short gives empty values for what is missing.
class RecordReader {
public:
    // nullopt when the first line is not the kind's header.
    static std::optional<Record> Parse(std::string_view bytes, RecordKind kind);
    // nullopt also when the file cannot be read.
    static std::optional<Record> Read(const std::filesystem::path& file, RecordKind kind);
    // A file's lines without their line ends (CR LF or LF); a final line end opens no line.
    static std::vector<std::string_view> Lines(std::string_view bytes);
};

// The reader under the name the workflows know.
inline std::optional<Record> ReadRecord(const std::filesystem::path& file, RecordKind kind) {
    return RecordReader::Read(file, kind);
}

}  // namespace mervane
