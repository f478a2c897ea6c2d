/*
 * Loads an INI document file into the twelve-slot model. It reads the subject and frame count,
 * then for each frame the play time, short names and part paths; each part is resolved through
 * DocumentParts and measured from the file itself. Parts that are missing or fail to resolve are
 * reported in Result.dropped instead of stopping the read. A picture that refers to a later
 * frame's temporary name is copied to this frame's own name. The document is Reset first and
 * RecomputeTotals runs last, so the totals and marks match the slots that were filled.
 */
#include "mms/mms_document_reader.h"

#include <algorithm>
#include <cstdio>

#include "common/gbk.h"
#include "common/ini.h"
#include "mms/document_parts.h"
#include "mms/gbk_path.h"

namespace mervane {

namespace {

constexpr std::string_view kFrames = "帧文件";
constexpr std::size_t kShortNameBuffer = 16;

// A frame key is the key name followed by the 1-based frame number, so Key("PlayTime", 3) gives
// "PlayTime3".
std::string Key(std::string_view key, int frame) {
    return std::string(key) + std::to_string(frame);
}

std::string TempImageName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "TempImage%d.jpg", frame);
    return name;
}

}  // namespace

MMSDocumentReader::Result MMSDocumentReader::Read(std::string_view iniBytes,
                                                  std::string_view documentFolder,
                                                  MMSDocument& document,
                                                  std::uint16_t defaultPlayTime) const {
    Result result;
    const IniFile ini = IniFile::FromText(std::string(iniBytes));
    document.Reset({}, defaultPlayTime);
    document.subject =
        ini.GetString("标题", "Subject", "企业彩信", MMSDocument::kMaxSubjectBytes + 1);
    // A document holds twelve slots; frames a file names beyond them are not read.
    const int count =
        std::clamp(ini.GetInt("帧数目", "FrameCount", 0), 0, MMSDocument::kFrameCount);
    document.frameCount = count;

    // The file's value resolved, or dropped (reported) when it is missing or leads elsewhere.
    auto locate = [&](int frame, DroppedPart::Kind kind, const std::string& value) {
        std::string path;
        // An empty value means the part is absent and is not reported. Any other value is kept
        // only when it resolves and its length can be read.
        if (value.empty()) return path;
        if (auto resolved = m_parts.Resolve(documentFolder, value);
            resolved && m_parts.Length(*resolved)) {
            path = *resolved;
        } else {
            result.dropped.push_back({frame, kind, value});
        }
        return path;
    };

    for (int f = 1; f <= count; ++f) {
        MMSFrame& slot = document.frames[f - 1];
        // The file stores milliseconds: 4500 gives 4 s, 0 gives the minimum of 1, and 900000 gives
        // the maximum of 600.
        const int playMs = ini.GetInt(kFrames, Key("PlayTime", f), 0);
        slot.PlayTime = static_cast<std::uint16_t>(
            std::clamp(playMs / 1000, MMSDocument::kMinPlayTime, MMSDocument::kMaxPlayTime));

        const std::string picture = ini.GetString(kFrames, Key("ImageFileFullName", f), "");
        const std::string text = ini.GetString(kFrames, Key("TxtFileFullName", f), "");
        const std::string sound = ini.GetString(kFrames, Key("AudioFileFullName", f), "");
        slot.ImageFileShortName =
            ini.GetString(kFrames, Key("ImageFileShortName", f), "Z001.JPG", kShortNameBuffer);
        slot.TxtFileShortName =
            ini.GetString(kFrames, Key("TxtFileShortName", f), "Z001.TXT", kShortNameBuffer);
        slot.AudioFileShortName =
            ini.GetString(kFrames, Key("AudioFileShortName", f), "Z001.MID", kShortNameBuffer);
        const int width = ini.GetInt(kFrames, Key("ImageFileWidth", f), 0);
        const int height = ini.GetInt(kFrames, Key("ImageFileHeight", f), 0);
        const int audioLen = ini.GetInt(kFrames, Key("AudioLen", f), 0);

        slot.ImageFileFullName = locate(f, DroppedPart::Kind::Picture, picture);
        if (slot.HasPicture()) {
            // A picture prepared for a later frame moves to this frame's own temporary name,
            // unless that name already holds a file (perhaps another frame's picture).
            const std::string_view bare = gbkpath::BareName(slot.ImageFileFullName);
            // The search looks at this frame's and later frames' temporary names, and the first
            // match ends it. For example, frame 2 naming "TempImage5.jpg" is copied beside it as
            // "TempImage2.jpg", while a picture already named for its own frame stays as it is.
            for (int n = f; n <= MMSDocument::kFrameCount; ++n) {
                if (!gbk::EqualsNoCaseAscii(bare, TempImageName(n))) continue;
                const std::string renamed =
                    std::string(gbkpath::FolderOf(slot.ImageFileFullName)) + TempImageName(f);
                if (n != f && !m_parts.Length(renamed) &&
                    m_parts.CopyBeside(slot.ImageFileFullName, TempImageName(f))) {
                    slot.ImageFileFullName = renamed;
                    result.renamedPictures.emplace_back(f, TempImageName(f));
                }
                break;
            }
            // The size comes from the file on disk, not from the document file; a length that
            // cannot be read counts as 0 bytes.
            slot.ImageFileSize = SizeInTenthsKB(m_parts.Length(slot.ImageFileFullName).value_or(0));
            slot.ImageFileWidth = width;
            slot.ImageFileHeight = height;
            // When a stored side is below 1, the picture is probed. If probing fails, the stored
            // value is used, raised to at least 1.
            if (width < 1 || height < 1) {
                const auto size = m_parts.PictureSize(slot.ImageFileFullName);
                slot.ImageFileWidth = std::max(1, size ? size->first : width);
                slot.ImageFileHeight = std::max(1, size ? size->second : height);
            }
        }

        slot.AudioFileFullName = locate(f, DroppedPart::Kind::Sound, sound);
        if (slot.HasSound()) {
            slot.AudioFileSize = SizeInTenthsKB(m_parts.Length(slot.AudioFileFullName).value_or(0));
            // A stored length above 0 is used as it is; otherwise the length is measured from the
            // sound file.
            slot.AudioLen =
                audioLen > 0 ? audioLen : m_parts.SoundLengthSeconds(slot.AudioFileFullName);
        }

        const std::string textPath = locate(f, DroppedPart::Kind::Text, text);
        if (!textPath.empty()) {
            if (auto bytes = m_parts.Read(textPath, MMSDocument::kMaxTextBytes)) {
                slot.TxtFileFullName = textPath;
                slot.Text = gbk::Cut(*bytes, MMSDocument::kMaxTextBytes);
                // The size counts the kept text, not the file: 3000 bytes give 20 + 9 + 1 = 30
                // tenths.
                slot.TxtFileSize = SizeInTenthsKB(slot.Text.size());
                slot.TextIsPlaceholder = 0;
            } else {
                result.dropped.push_back({f, DroppedPart::Kind::Text, text});
            }
        }
    }
    document.RecomputeTotals();
    return result;
}

}  // namespace mervane
