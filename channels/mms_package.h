#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "channels/program_folder_files.h"

namespace mervane {

// One frame of a package: full paths of the frame-numbered copies in the snapshot folder (empty
// when the part is absent) and the bare names the package forms use.
struct PackageFrame {
    int playTime = 60000;  // milliseconds
    std::string imagePath;
    std::string textPath;
    std::string soundPath;
    std::string imageName;  // at most 15 bytes
    std::string textName;
    std::string soundName;
};

// The package table every MMS adapter keeps: a send snapshot read back from its document file,
// and the provider package forms built from it (SMIL + ZIP, the length-prefixed container, the
// part list, the form fields, the inline <smilx> document) plus the channel log.
//
// Paths are GBK bytes joined with '/'; a path read from a document may also use '\'. They reach
// the file system as UTF-8 names (files::FsPath), and the parts a document names are read, and
// their copies written, only inside the program folder.
class MMSPackage {
public:
    static constexpr int kMaxFrames = 12;
    static constexpr std::size_t kMaxSubjectBytes = 127;
    static constexpr std::size_t kMaxPathBytes = 259;
    static constexpr std::size_t kMaxNameBytes = 15;

    // Builds the folder paths under the program folder and clears the table.
    void PrepareFolders(const std::filesystem::path& programFolder);

    // Reads the document file and makes frame-numbered copies of its media beside the
    // originals. Missing media are dropped silently, and so is a part whose path cannot be
    // followed (outside the program folder, a zero byte in it); keys missing from the document
    // take their defaults. False only when the document file itself cannot be read.
    bool LoadMMSDocument(std::string_view documentPath);
    // The same for a document's text already read; bare part names are taken from folder (GBK,
    // ending in a separator).
    void LoadDocumentText(std::string_view folder, std::string text);

    // Parts are read and their copies written through files from now on; nullptr goes back to
    // the program folder on disk. The caller keeps files alive while the package uses it.
    void UseFiles(PackageFiles* files) { m_injectedFiles = files; }

    // The SMIL presentation into the SMIL folder, named by the local time
    // ("YYYYMMDDHHMMSS.smil"), or fixedName when one is given ("mms.smil").
    bool WriteSmil(std::string_view fixedName = {});
    // The ZIP archive of every part and the SMIL file into the ZIP folder; withTitle adds
    // "title.txt" holding the subject. On failure nothing of it is left behind.
    bool WriteZip(bool withTitle = false);
    // The length-prefixed container (name, zero byte, 32-bit little-endian length, bytes) of
    // every part and the SMIL file, in place of the ZIP. On failure no container is left.
    bool WriteContainer();

    // "1_1.txt,<base64>;1_2.jpg,<base64>;…". When a part's file cannot be read, the text is
    // empty and *missingMessage names the part kind.
    std::string PartList(std::string* missingMessage) const;
    // "id=…&pwd=…&subject=<hex>&d1=…&tt1=…&tv1=<hex>…"; account and password go in as given.
    std::string FormFields(std::string_view account, std::string_view password) const;
    // The XML document with the media inline; sendTime is 14 digits or empty for now. A part
    // whose file cannot be read is left out of its frame.
    std::string SmilxDocument(std::string_view account, std::string_view password,
                              std::string_view numbers, std::string_view sendTime) const;

    // One log file per submission in the log folder ("YYYYMMDDHHMMSS.txt"). submissionId -1
    // means unknown. False only when the file cannot be written.
    bool WriteChannelLog(bool success, std::int64_t submissionId, int sendType,
                         std::string_view account, int mobileCount, std::string_view answer) const;

    // The package files written for one submission: the SMIL file, the ZIP or container, and
    // "title.txt". Emay and Imobile call this after the submission call whatever its outcome;
    // Gdhttp once the ZIP is encoded, before its request. The frame-numbered copies stay with
    // the snapshot and log files stay in the log folder.
    void DeletePackageFiles();

    // The SMIL presentation as WriteSmil writes it.
    std::string SmilText() const;

    int FrameCount() const { return m_frameCount; }
    const std::string& Subject() const { return m_subject; }
    const PackageFrame& Frame(int index) const { return m_frames[index]; }
    const std::string& SmilPath() const { return m_smilPath; }
    const std::string& SmilName() const { return m_smilName; }
    const std::string& ZipPath() const { return m_zipPath; }
    const std::string& ZipFolder() const { return m_zipFolder; }
    const std::string& SmilFolder() const { return m_smilFolder; }
    const std::string& LogFolder() const { return m_logFolder; }

private:
    void Clear();
    PackageFiles& Files() const;

    mutable ProgramFolderFiles m_programFiles;
    PackageFiles* m_injectedFiles = nullptr;
    std::string m_zipFolder;
    std::string m_smilFolder;
    std::string m_logFolder;

    int m_frameCount = 0;
    std::string m_subject;
    std::string m_smilPath;
    std::string m_smilName;
    std::string m_zipPath;
    std::string m_titlePath;  // set while a "title.txt" of the last ZIP exists
    std::array<PackageFrame, kMaxFrames> m_frames;
};

}  // namespace mervane
