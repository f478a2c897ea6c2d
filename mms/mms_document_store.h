#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "mms/mms_document.h"
#include "mms/mms_document_folder.h"
#include "mms/mms_document_reader.h"
#include "mms/mms_document_writer.h"

namespace mervane {

// The editor's stored documents in "SaveMMSFile" of the program folder: open one by name,
// save the document under a name. The window's commands and the command line both use it.
class MMSDocumentStore {
public:
    explicit MMSDocumentStore(std::filesystem::path programFolder);

    const MMSDocumentFolder& Folder() const { return m_folder; }

    // Reads NAME/NAME.ini into the document (named NAME, not modified, not submitted); nullopt
    // when the name is unsafe or the file cannot be read, the document then unchanged. Keys of
    // pictures moved to their frame's temporary name are rewritten in the file.
    std::optional<MMSDocumentReader::Result> Open(const std::string& name, MMSDocument& document,
                                                  std::uint16_t defaultPlayTime) const;

    // Writes the document as NAME (no recipient numbers: those go only into send snapshots).
    MMSDocumentWriter::Result Save(MMSDocument& document, const std::string& name) const;

private:
    std::filesystem::path m_programFolder;
    MMSDocumentFolder m_folder;
};

}  // namespace mervane
