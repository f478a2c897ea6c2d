/*
 * Turns an MMS document into the forms the MMS channels send. The document is an INI text of
 * frames, each with at most one picture, text and sound file. LoadMMSDocument reads it and
 * LoadDocumentText fills m_frames, copying each part to a frame-numbered name. WriteSmil writes
 * the SMIL file that WriteZip and WriteContainer read back and pack with the parts, while
 * PartList, FormFields and SmilxDocument encode the parts in memory. All part reads and writes go
 * through Files(). PrepareFolders sets the output folders, and DeletePackageFiles removes the
 * written files.
 */
#include "channels/mms_package.h"

#include <zip.h>

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "common/digest.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "common/ini.h"
#include "common/timestamp.h"

namespace mervane {

namespace {

constexpr std::string_view kFrameSection = "帧文件";

// Position of the last '\' or '/' that is a character of its own, not the trail byte of a
// double-byte character (GBK trail bytes include 0x5C); npos when there is none.
std::size_t LastSeparator(std::string_view path) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        // A lead byte with a byte after it takes both, so a trail byte 0x5C is never seen as '\'.
        // A lead byte in last position is tested as a single byte.
        if (gbk::IsLeadByte(c) && i + 1 < path.size()) {
            ++i;
        } else if (c == '\\' || c == '/') {
            last = i;
        }
    }
    return last;
}

// Position of the last single-byte '.' of the bare name; npos when it has none.
std::size_t LastDot(std::string_view name) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (gbk::IsLeadByte(c) && i + 1 < name.size()) {
            ++i;
        } else if (c == '.') {
            last = i;
        }
    }
    return last;
}

std::string_view BareName(std::string_view path) {
    const std::size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

// Extension of the path's bare name with its dot; empty when it has none.
std::string_view Extension(std::string_view path) {
    const std::string_view bare = BareName(path);
    const std::size_t dot = LastDot(bare);
    // The dot is searched only in the bare name: "a.dir/file" has no extension, and "x.tar.gz"
    // gives ".gz".
    return dot == std::string_view::npos ? std::string_view{} : bare.substr(dot);
}

// Documents written elsewhere may carry Windows separators; the file system wants '/'.
std::string LocalPath(std::string_view path) {
    std::string out(path);
    // Only single-byte backslashes become '/'; the byte after a lead byte is skipped, as in
    // LastSeparator.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (gbk::IsLeadByte(c) && i + 1 < out.size()) {
            ++i;
        } else if (c == '\\') {
            out[i] = '/';
        }
    }
    return out;
}

std::string FolderOf(const std::filesystem::path& folder, std::string_view name) {
    std::string out = files::GbkName(folder);
    // A '/' is added only when missing, so "base" and "base/" both give "base/ZipMMSFile/". An
    // empty folder gives the relative "ZipMMSFile/".
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    out += '/';
    return out;
}

// Entries already packed by the provider's own archivers are stored, not deflated again.
bool StoredUncompressed(std::string_view name) {
    static constexpr std::string_view kStored[] = {".zip", ".zoo", ".arc", ".lzh",
                                                   ".arj", ".gz",  ".tgz"};
    // The match is made on ASCII-folded names, so "PHOTOS.GZ" is stored as well.
    const std::string folded = gbk::FoldCaseAscii(name);
    for (std::string_view ext : kStored) {
        if (folded.size() >= ext.size() && folded.ends_with(ext)) return true;
    }
    return false;
}

// A file the package wrote itself (the SMIL file), read back from disk.
std::optional<std::string> ReadWritten(const std::string& path) {
    // With no SMIL written yet this gives nullopt, so the packers fail instead of packing without
    // it.
    if (path.empty()) return std::nullopt;
    return files::ReadFile(files::FsPath(path));
}

void RemoveFile(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a missing file in error instead of throwing, so removing a
    // file twice does not throw.
    std::filesystem::remove(files::FsPath(path), error);
}

std::string ExtensionWithout(std::string_view path, std::string_view fallback) {
    const std::string_view ext = Extension(path);
    // "a.png" gives "png"; "a" and "a." (an extension that is only the dot) give the fallback.
    return ext.size() > 1 ? std::string(ext.substr(1)) : std::string(fallback);
}

}  // namespace

// Only the document state is reset; the folders and any injected PackageFiles stay.
void MMSPackage::Clear() {
    m_frameCount = 0;
    m_subject.clear();
    m_smilPath.clear();
    m_smilName.clear();
    m_zipPath.clear();
    m_titlePath.clear();
    m_frames = {};
}

void MMSPackage::PrepareFolders(const std::filesystem::path& programFolder) {
    m_programFiles = ProgramFolderFiles(programFolder);
    m_zipFolder = FolderOf(programFolder, "ZipMMSFile");
    m_smilFolder = FolderOf(programFolder, "SmilMMSFile");
    m_logFolder = FolderOf(programFolder, "LogMMSFile");
    Clear();
}

PackageFiles& MMSPackage::Files() const {
    // An injected PackageFiles replaces the program folder's one for every read and write of
    // parts.
    return m_injectedFiles ? *m_injectedFiles : m_programFiles;
}

bool MMSPackage::LoadMMSDocument(std::string_view documentPath) {
    Clear();
    // A document that cannot be read would go out as an empty newspaper with the default
    // subject to every number of the batch: refuse it instead.
    const std::filesystem::path document = files::FsPath(documentPath);
    std::error_code error;
    if (!std::filesystem::is_regular_file(document, error)) return false;
    auto text = files::ReadFile(document);
    if (!text) return false;
    // The folder keeps its trailing separator so a bare part name can be appended as it is. A path
    // without a separator gives an empty folder, and part names are used as written.
    const std::size_t sep = LastSeparator(documentPath);
    LoadDocumentText(
        sep == std::string_view::npos ? std::string_view{} : documentPath.substr(0, sep + 1),
        std::move(*text));
    return true;
}

void MMSPackage::LoadDocumentText(std::string_view folder, std::string text) {
    Clear();
    IniFile ini = IniFile::FromText(std::move(text));
    const int count = ini.GetInt("帧数目", "FrameCount", 0);
    // The table holds twelve frames; documents of our own writer never have more.
    m_frameCount = std::clamp(count, 0, kMaxFrames);
    m_subject = ini.GetString("标题", "Subject", "企业手机报", kMaxSubjectBytes + 1);

    // Every source is read before any copy is written: a copy may carry the name of another
    // part's source (pictures 2.jpg and 1.jpg in frames 1 and 2) and must not replace it first.
    struct Pending {
        std::string copy;
        std::string bytes;
        std::string* path;
        std::string* name;
    };
    std::vector<Pending> pending;
    for (int n = 1; n <= m_frameCount; ++n) {
        PackageFrame& frame = m_frames[n - 1];
        const std::string number = std::to_string(n);
        // Keys carry the frame number, so frame 2 reads PlayTime2 and ImageFileFullName2. A
        // missing PlayTime gives 60000 ms.
        frame.playTime = ini.GetInt(kFrameSection, "PlayTime" + number, 60000);

        struct Part {
            const char* key;
            std::string* path;
            std::string* name;
        } parts[] = {{"ImageFileFullName", &frame.imagePath, &frame.imageName},
                     {"TxtFileFullName", &frame.textPath, &frame.textName},
                     {"AudioFileFullName", &frame.soundPath, &frame.soundName}};
        std::vector<std::string> taken;  // copy paths of this frame's earlier parts
        for (std::size_t p = 0; p < std::size(parts); ++p) {
            const std::string value =
                ini.GetString(kFrameSection, parts[p].key + number, "", kMaxPathBytes + 1);
            // The file system would see the path up to a zero byte, the copy would be named
            // after what follows it: such a part cannot be read.
            if (value.empty() || value.find('\0') != std::string::npos) continue;
            const std::string source = LocalPath(
                LastSeparator(value) == std::string::npos ? std::string(folder) + value : value);
            auto bytes = Files().Read(source);
            // An unreadable part is left out: its path stays empty, so no output includes it.
            if (!bytes) continue;

            const std::size_t cut = LastSeparator(source);
            const std::string sourceFolder =
                cut == std::string::npos ? std::string() : source.substr(0, cut + 1);
            // The copy keeps the source's folder and extension but takes the frame number as its
            // name, so "pics/sun.jpg" in frame 2 becomes "pics/2.jpg".
            std::string copy = sourceFolder + number + std::string(Extension(source));
            // A picture and a sound of one type would share one name and the later copy would
            // overwrite the earlier: name the later part apart.
            for (const std::string& other : taken) {
                if (gbk::EqualsNoCaseAscii(other, copy)) {
                    // For example, a text "pics/b.gif" after a picture "pics/a.gif" in frame 2
                    // becomes "pics/2_2.gif". The suffix is the part's place in parts plus one:
                    // picture 1, text 2, sound 3.
                    copy = sourceFolder + number + "_" + std::to_string(p + 1) +
                           std::string(Extension(source));
                }
            }
            // A source already named like its copy (compared without ASCII case) is used in place,
            // so no bytes are written.
            if (gbk::EqualsNoCaseAscii(copy, source)) {
                *parts[p].path = copy;
                *parts[p].name = gbk::Cut(BareName(copy), kMaxNameBytes);
            } else {
                pending.push_back({copy, std::move(*bytes), parts[p].path, parts[p].name});
            }
            taken.push_back(copy);
        }
    }
    // A part whose copy cannot be written keeps an empty path and is left out, like an unreadable
    // one.
    for (Pending& part : pending) {
        // Without its frame-numbered copy the part cannot go out under its name.
        if (!Files().Write(part.copy, part.bytes)) continue;
        *part.path = part.copy;
        *part.name = gbk::Cut(BareName(part.copy), kMaxNameBytes);
    }
}

// The src names match the entry names the packers use, so the SMIL refers to the packed parts.
// Durations are in milliseconds, and a frame with no parts still gives an empty par.
std::string MMSPackage::SmilText() const {
    std::string s;
    s += "<smil xmlns=\"http://www.w3.org/2000/SMIL20/CR/Language\">";
    s += "<head><layout><root-layout width=\"240\" height=\"300\" />"
         "<region id=\"Image\" left=\"0\" top=\"0\" width=\"100%\" height=\"100%\" fit=\"meet\" />"
         "<region id=\"Text\" left=\"0\" top=\"67%\" width=\"100%\" height=\"100%\" "
         "fit=\"scroll\" />"
         "</layout></head><body>";
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        s += "<par dur=\"" + std::to_string(f.playTime) + "ms\" >";
        if (!f.imagePath.empty()) s += "<img src=\"" + f.imageName + "\" region=\"Image\" />";
        if (!f.textPath.empty()) {
            s += "<text src=\"" + f.textName + "\" region=\"Text\" >";
            s += "<param name=\"foreground-color\" value=\"#000000\" />";
            s += "<param name=\"textsize\" value=\"normal\" /></text>";
        }
        if (!f.soundPath.empty()) s += "<audio src=\"" + f.soundName + "\" />";
        s += "</par>";
    }
    s += "</body></smil>";
    return s;
}

bool MMSPackage::WriteSmil(std::string_view fixedName) {
    const std::string name =
        fixedName.empty() ? timestamp::Now14() + ".smil" : std::string(fixedName);
    const std::string path = m_smilFolder + name;
    if (!files::AtomicReplace(files::FsPath(path), SmilText())) return false;
    m_smilPath = path;
    m_smilName = name;
    return true;
}

bool MMSPackage::WriteZip(bool withTitle) {
    const std::string path = m_zipFolder + timestamp::Now14() + ".zip";
    // Cleared first so a failure leaves m_zipPath empty rather than naming an earlier archive.
    m_zipPath.clear();

    // Parts are read here so that a missing one fails before anything is written; libzip
    // writes the archive to a temporary file and renames it only on a good close.
    std::vector<std::pair<std::string, std::optional<std::string>>> entries;  // name, bytes
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        if (!f.imagePath.empty()) entries.emplace_back(f.imageName, Files().Read(f.imagePath));
        if (!f.textPath.empty()) entries.emplace_back(f.textName, Files().Read(f.textPath));
        if (!f.soundPath.empty()) entries.emplace_back(f.soundName, Files().Read(f.soundPath));
    }
    // The SMIL goes after every frame's parts, which are added in picture, text, sound order.
    entries.emplace_back(m_smilName, ReadWritten(m_smilPath));
    for (const auto& entry : entries) {
        if (!entry.second) return false;
    }
    std::string titlePath;
    if (withTitle) {
        // The title is written as a file beside the archive and kept in m_titlePath for
        // DeletePackageFiles. Its text also goes into the archive as title.txt.
        titlePath = m_zipFolder + "title.txt";
        if (!files::AtomicReplace(files::FsPath(titlePath), m_subject)) return false;
        entries.emplace_back("title.txt", m_subject);
    }
    // On any failure the archive is discarded and both the archive file and the title file are
    // removed.
    auto fail = [&](zip_t* archive) {
        if (archive) zip_discard(archive);
        RemoveFile(path);
        if (!titlePath.empty()) RemoveFile(titlePath);
        return false;
    };

    int error = 0;
    zip_t* archive = zip_open(files::FsPath(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return fail(nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& bytes = *entries[i].second;
        // With freep 0, libzip does not take the bytes, so they must live until zip_close. entries
        // holds them until the function returns.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!source) return fail(archive);
        const zip_int64_t index =
            zip_file_add(archive, entries[i].first.c_str(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            // A source that zip_file_add refused still belongs to the caller and is freed here.
            // After a successful add, libzip owns it.
            zip_source_free(source);
            return fail(archive);
        }
        const zip_int32_t method =
            StoredUncompressed(entries[i].first) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
            return fail(archive);
        }
    }
    // After a failed zip_close the archive is still open, so fail discards it.
    if (zip_close(archive) != 0) return fail(archive);
    m_zipPath = path;
    m_titlePath = titlePath;
    return true;
}

bool MMSPackage::WriteContainer() {
    const std::string path = m_zipFolder + timestamp::Now14() + ".zip";
    m_zipPath.clear();

    // Each record is the entry name, a zero byte, the length as four little-endian bytes, then the
    // bytes themselves. A 300-byte part gives 2C 01 00 00 after its name.
    std::string out;
    auto add = [&out](const std::string& name, const std::optional<std::string>& bytes) {
        if (!bytes) return false;
        out += name;
        out += '\0';
        const auto length = static_cast<std::uint32_t>(bytes->size());
        for (int shift = 0; shift < 32; shift += 8) {
            out += static_cast<char>((length >> shift) & 0xFF);
        }
        out += *bytes;
        return true;
    };
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        if (!f.imagePath.empty() && !add(f.imageName, Files().Read(f.imagePath))) return false;
        if (!f.textPath.empty() && !add(f.textName, Files().Read(f.textPath))) return false;
        if (!f.soundPath.empty() && !add(f.soundName, Files().Read(f.soundPath))) return false;
    }
    // The SMIL record comes last. Any part or SMIL that cannot be read stops the build before
    // anything is written.
    if (!add(m_smilName, ReadWritten(m_smilPath))) return false;
    // Built whole in memory and written atomically, so a failure leaves no container.
    if (!files::AtomicReplace(files::FsPath(path), out)) return false;
    m_zipPath = path;
    return true;
}

std::string MMSPackage::PartList(std::string* missingMessage) const {
    std::string out;
    // Each part is one "n_kind.ext,Base64" record, and records are separated by ';'. The text of
    // frame 1, copied as 1.txt, gives "1_1.txt," followed by its Base64. Within a frame the kinds
    // go 1 text, 2 picture, 3 sound.
    auto add = [this, &out](int n, int kind, const std::string& file) {
        auto bytes = Files().Read(file);
        if (!bytes) return false;
        if (!out.empty()) out += ';';
        out += std::to_string(n) + "_" + std::to_string(kind) + std::string(Extension(file)) + "," +
               Base64Encode(*bytes);
        return true;
    };
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        const char* missing = nullptr;
        if (!f.textPath.empty() && !add(i + 1, 1, f.textPath)) {
            missing = "找不到文本文件！";
        } else if (!f.imagePath.empty() && !add(i + 1, 2, f.imagePath)) {
            missing = "找不到图片文件！";
        } else if (!f.soundPath.empty() && !add(i + 1, 3, f.soundPath)) {
            missing = "找不到音频文件！";
        }
        // The first part that cannot be read ends the list. An empty string is returned, with a
        // message chosen by the kind of part.
        if (missing) {
            if (missingMessage) *missingMessage = missing;
            return {};
        }
    }
    if (missingMessage) missingMessage->clear();
    return out;
}

std::string MMSPackage::FormFields(std::string_view account, std::string_view password) const {
    std::string out = "id=" + PercentEncodeAll(account) + "&pwd=" + PercentEncodeAll(password) +
                      "&subject=" + HexEncode(m_subject);
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        const std::string n = std::to_string(i + 1);
        // d<n> is the play time in whole seconds by integer division: 60000 ms gives 60 and 1500
        // ms gives 1.
        out += "&d" + n + "=" + std::to_string(f.playTime / 1000);
        auto add = [&](const std::string& file, const char* type, const char* value,
                       std::string_view fallback) {
            if (file.empty()) return;
            auto bytes = Files().Read(file);
            if (!bytes) return;  // gone since the load: left out like a missing part
            // A part adds a type field and a value field. The type is its extension without the
            // dot, or the fallback, percent-encoded; the value is the hex of its bytes. A picture
            // "2.png" in frame 2 gives pt2 from "png" and pv2 with its hex.
            out += std::string("&") + type + n + "=" +
                   PercentEncodeAll(ExtensionWithout(file, fallback)) + "&" + value + n + "=" +
                   HexEncode(*bytes);
        };
        add(f.textPath, "tt", "tv", "txt");
        add(f.imagePath, "pt", "pv", "jpg");
        add(f.soundPath, "mt", "mv", "mid");
    }
    return out;
}

std::string MMSPackage::SmilxDocument(std::string_view account, std::string_view password,
                                      std::string_view numbers, std::string_view sendTime) const {
    // Account, password, numbers and subject are placed between the tags as given. The send time
    // goes through FormatWireTime.
    std::string s = "<root><userid>" + std::string(account) + "</userid><password>" +
                    std::string(password) + "</password><numbers>" + std::string(numbers) +
                    "</numbers><sendtime>" + timestamp::FormatWireTime(sendTime) +
                    "</sendtime><title>" + m_subject + "</title>";
    s += "<smilx><head><layout><region id=\"img_region\" top=\"0\" fit=\"meet\" />"
         "<root-layout background-color=\"#FFFFFF\" /></layout></head><body>";
    for (int i = 0; i < m_frameCount; ++i) {
        const PackageFrame& f = m_frames[i];
        // Durations here are whole seconds. An unreadable part is left out of its frame; text goes
        // in as its own bytes, pictures and sounds as Base64.
        s += "<par dur=\"" + std::to_string(f.playTime / 1000) + "s\">";
        if (auto bytes = f.imagePath.empty() ? std::nullopt : Files().Read(f.imagePath)) {
            s += "<img region=\"Image\" src=\"" + f.imageName + "\" >" + Base64Encode(*bytes) +
                 "</img>";
        }
        if (auto bytes = f.textPath.empty() ? std::nullopt : Files().Read(f.textPath)) {
            s += "<text src=\"" + f.textName + "\">" + *bytes + "</text>";
        }
        if (auto bytes = f.soundPath.empty() ? std::nullopt : Files().Read(f.soundPath)) {
            s += "<audio src=\"" + f.soundName + "\" >" + Base64Encode(*bytes) + "</audio>";
        }
        s += "</par>";
    }
    s += "</body></smilx></root>";
    return s;
}

bool MMSPackage::WriteChannelLog(bool success, std::int64_t submissionId, int sendType,
                                 std::string_view account, int mobileCount,
                                 std::string_view answer) const {
    std::string s = success ? "彩信发送状态：提交成功\r\n\r\n" : "彩信发送状态：提交失败\r\n\r\n";
    s += "彩信标题:" + m_subject + "\r\n\r\n";
    s += "彩信提交ID:";
    // -1 leaves the id blank. Any other value is printed as its low 32 bits without sign, so -2
    // prints 4294967294.
    if (submissionId != -1) s += std::to_string(static_cast<std::uint32_t>(submissionId));
    s += "\r\n\r\n";
    s += "彩信发送类型(1为网关发,2为卡发):" + std::to_string(sendType) + "\r\n\r\n";
    s += "彩信客户:" + std::string(account) + "\r\n\r\n";
    s += "彩信号码数量:" + std::to_string(mobileCount) + "条\r\n\r\n日志描述:\r\n";
    s += answer;
    // The log goes into the log folder, named Now14 followed by ".txt".
    return files::AtomicReplace(files::FsPath(m_logFolder + timestamp::Now14() + ".txt"), s);
}

void MMSPackage::DeletePackageFiles() {
    // Each path is cleared after its removal is tried, so a second call removes nothing. The
    // frame-numbered part copies are not among these files.
    for (std::string* path : {&m_smilPath, &m_zipPath, &m_titlePath}) {
        if (!path->empty()) RemoveFile(*path);
        path->clear();
    }
    m_smilName.clear();
}

}  // namespace mervane
