#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mms/mms_document.h"

namespace mervane {

class DocumentParts;

// A part named by a document file that could not be read: missing, unreadable, or outside the
// program folder. The rest of the document loads without it.
struct DroppedPart {
    enum class Kind { Picture, Sound, Text };
    int frame = 0;  // 1-based, as in the file
    Kind kind = Kind::Picture;
    std::string value;  // GBK, the file's value
};

// Reads a document file into the document: subject, at most twelve frames, their parts looked
// up through DocumentParts. Every value read is bounded: play times 1 to 600 s, sizes
// recomputed from the files (64-bit), picture sides at least 1 pixel, texts up to 20 KB.
class MMSDocumentReader {
public:
    struct Result {
        std::vector<DroppedPart> dropped;
        // Keys to rewrite in the file: a picture moved to its frame's own temporary name
        // (frame 1-based, new bare name).
        std::vector<std::pair<int, std::string>> renamedPictures;
    };

    explicit MMSDocumentReader(DocumentParts& parts) : m_parts(parts) {}

    // iniBytes: the document file; documentFolder: the GBK folder it lies in. The document is
    // Reset with defaultPlayTime first; name, modified and submitted are left to the caller.
    Result Read(std::string_view iniBytes, std::string_view documentFolder, MMSDocument& document,
                std::uint16_t defaultPlayTime) const;

private:
    DocumentParts& m_parts;
};

}  // namespace mervane
