#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mervane {

// Where an MMS package reads the files its document names and writes their frame-numbered
// copies. Paths are the package's GBK paths. The program uses ProgramFolderFiles; a fuzz target
// hands in files held in memory, so that one input leaves nothing behind for the next.
class PackageFiles {
public:
    virtual ~PackageFiles() = default;
    // The bytes of the file, or nullopt when there is no such file or it may not be read.
    virtual std::optional<std::string> Read(std::string_view path) const = 0;
    // False when the file could not be written.
    virtual bool Write(std::string_view path, std::string_view bytes) = 0;
};

}  // namespace mervane
