#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mms/mms_document.h"

namespace mervane {

// Writes an MMS document as a document folder: "NAME/NAME.ini" inside a save folder (the
// editor's "SaveMMSFile" or a send snapshot's "SendMMSFile"), with a copy of every picture and
// sound and one "z%03d.txt" per text.
//
// Every target name is planned before anything is copied, so a part never overwrites a file
// another part of the document still reads, and a copied part never takes a name that a text
// file will take. The INI file is written last, in one atomic replace: a save that fails
// leaves the previous document file as it was.
class MMSDocumentWriter {
public:
    struct Result {
        enum class Kind {
            Ok,
            FolderFailed,  // the document folder could not be created ("创建文件失败！")
            PartFailed,    // a picture or sound could not be copied
            TextFailed,    // a text file could not be written
            IniFailed,     // the document file could not be written
        };
        Kind kind = Kind::Ok;
        std::string failedName;  // GBK bare name of what failed, when a part or text failed
        std::filesystem::path documentFile;  // NAME/NAME.ini, on success
        bool ok() const { return kind == Kind::Ok; }
    };

    // name is the document's GBK name (already checked with files::IsSafeName); numbers are the
    // recipients written under 号码数目/电话号码 (none for the editor's saves). On success the
    // slots' short names are the ones written, the counters have moved on and the frame count
    // is the number of frames written; on failure the document is as it was.
    Result Write(MMSDocument& document, const std::filesystem::path& saveFolder,
                 std::string_view name, const std::vector<std::string>& numbers) const;
};

}  // namespace mervane
