/*
 * Binds the "SaveMMSFile" folder under the program folder to the document reader and writer. Open
 * reads NAME/NAME.ini into a copy of the document and assigns the copy only when the file could be
 * read. It also writes back the picture keys the reader renamed.
 */
#include "mms/mms_document_store.h"

#include "common/file_names.h"
#include "common/files.h"
#include "common/ini.h"
#include "mms/file_system_parts.h"

namespace mervane {

MMSDocumentStore::MMSDocumentStore(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)), m_folder(m_programFolder / "SaveMMSFile") {}

std::optional<MMSDocumentReader::Result> MMSDocumentStore::Open(
    const std::string& name, MMSDocument& document, std::uint16_t defaultPlayTime) const {
    const auto file = m_folder.DocumentFile(name);
    if (!file) return std::nullopt;
    const auto bytes = files::ReadFile(*file);
    if (!bytes) return std::nullopt;

    FileSystemParts parts(m_programFolder);
    MMSDocument loaded = document;  // keeps the short-name counters
    // The reader resolves part values against the folder holding the ini, which is passed as a GBK
    // name.
    const auto result = MMSDocumentReader(parts).Read(*bytes, files::GbkName(file->parent_path()),
                                                      loaded, defaultPlayTime);
    if (!result.renamedPictures.empty()) {
        IniFile ini(*file);
        IniBatch batch(ini);
        // Only the bare temporary name is written back, into the frame's ImageFileFullName key.
        for (const auto& [frame, bare] : result.renamedPictures)
            ini.WriteString("帧文件", "ImageFileFullName" + std::to_string(frame), bare);
    }
    // Name and flags are set after the read, because the reader's Reset left the document
    // untitled.
    loaded.name = name;
    loaded.modified = false;
    loaded.submitted = false;
    document = std::move(loaded);
    return result;
}

MMSDocumentWriter::Result MMSDocumentStore::Save(MMSDocument& document,
                                                 const std::string& name) const {
    return MMSDocumentWriter().Write(document, m_folder.Folder(), name, {});
}

}  // namespace mervane
