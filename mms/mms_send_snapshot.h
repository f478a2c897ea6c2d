#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mms/mms_document.h"

namespace mervane {

// The send snapshot the MMS send workflows hand to a channel adapter: the document written as
// "SendMMSFile/SendMMSFile-%d/SendMMSFile-%d.ini" with the batch's numbers. The numbers are
// passed in; nothing of an earlier batch is remembered.
class MMSSendSnapshot {
public:
    struct Result {
        bool ok = false;
        std::filesystem::path documentFile;  // the snapshot's .ini
        std::string gbkPath;                 // the same, as the adapters' LoadMMSDocument takes it
        int number = 0;                      // the %d of "SendMMSFile-%d"
    };

    explicit MMSSendSnapshot(std::filesystem::path programFolder);

    // Writes the snapshot under the first free number from 1 below 30000. Fails (and leaves no
    // snapshot behind) when any part cannot be copied or any file cannot be written.
    Result Write(const MMSDocument& document, const std::vector<std::string>& numbers) const;

    // Removes a snapshot after its submission.
    static bool Remove(const Result& snapshot);

    // The document's total size in tenths of KB, recomputed from the slots.
    static std::int64_t TotalSize(const MMSDocument& document);
    // True when the total size is within the limit (KB, "FileSize" of 彩信组).
    static bool WithinLimit(const MMSDocument& document, int limitKB);
    // A copy whose frame (0-based) holds the given text, for a personalised MMS; the sizes,
    // marks and total follow the new text.
    static MMSDocument WithFrameText(const MMSDocument& document, int frame, std::string text);

private:
    std::filesystem::path m_programFolder;
};

}  // namespace mervane
