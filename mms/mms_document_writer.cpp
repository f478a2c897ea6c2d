#include "mms/mms_document_writer.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "common/file_names.h"
#include "common/files.h"
#include "common/ini.h"
#include "mms/gbk_path.h"
#include "mms/part_name_plan.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

using Result = MMSDocumentWriter::Result;

// "Key%d" with the frame's (or number's) position in the file.
std::string Numbered(std::string_view key, std::size_t number) {
    return std::string(key) + std::to_string(number);
}

std::string ShortName(int counter, std::string_view source) {
    char name[32];
    std::snprintf(name, sizeof name, "z%03d", counter);
    return std::string(name) + std::string(gbkpath::Extension(source));
}

std::string TextFileName(int frame) {
    char name[32];
    std::snprintf(name, sizeof name, "z%03d.txt", frame);
    return name;
}

// A text part, written like the copied parts: the document file, replaced atomically and
// flushed last, is what makes the save.
bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// One frame as it goes to the file.
struct PlannedFrame {
    int slot = 0;
    std::string picture;  // bare names in the document folder, empty when absent
    std::string sound;
    std::string text;
};

}  // namespace

Result MMSDocumentWriter::Write(MMSDocument& document, const fs::path& saveFolder,
                                std::string_view name,
                                const std::vector<std::string>& numbers) const {
    Result result;
    const fs::path folder = saveFolder / files::FsPath(name);
    if (!files::IsSafeName(name) || name.size() > MMSDocument::kMaxNameBytes ||
        (!files::DirExists(folder) && !files::MakeDir(folder))) {
        result.kind = Result::Kind::FolderFailed;
        return result;
    }

    // Plan every name first: no copy may land on a file another part is read from.
    PartNamePlan plan(folder, name);
    for (const MMSFrame& frame : document.frames) {
        if (frame.HasPicture()) plan.AddSource(frame.ImageFileFullName);
        if (frame.HasSound()) plan.AddSource(frame.AudioFileFullName);
    }
    std::vector<PlannedFrame> planned;
    std::vector<std::pair<std::string, std::string>> copies;  // source, bare target
    auto target = [&](const std::string& source) {
        std::string bare = plan.TargetFor(source);
        copies.emplace_back(source, bare);
        return bare;
    };
    for (int k = 0; k < MMSDocument::kFrameCount; ++k) {
        const MMSFrame& frame = document.frames[k];
        if (frame.IsEmpty()) continue;  // empty slots leave no gap in the file's numbering
        PlannedFrame out;
        out.slot = k;
        if (frame.HasPicture()) out.picture = target(frame.ImageFileFullName);
        if (frame.HasSound()) out.sound = target(frame.AudioFileFullName);
        if (frame.HasText()) out.text = TextFileName(static_cast<int>(planned.size()) + 1);
        planned.push_back(std::move(out));
    }

    // Copies before texts: a part stored under a text file's name is read before that name
    // is written.
    std::set<std::string> copied;
    for (const auto& [source, bare] : copies) {
        if (!copied.insert(bare).second) continue;  // one source used by several frames
        const fs::path from = files::FsPath(source);
        const fs::path to = folder / files::FsPath(bare);
        if (SameFile(from, to)) continue;
        if (!files::CopyFile(from, to)) {
            result.kind = Result::Kind::PartFailed;
            result.failedName = std::string(gbkpath::BareName(source));
            return result;
        }
    }
    for (const PlannedFrame& out : planned) {
        if (out.text.empty()) continue;
        if (!WriteText(folder / out.text, document.frames[out.slot].Text)) {
            result.kind = Result::Kind::TextFailed;
            result.failedName = out.text;
            return result;
        }
    }

    // Written key by key into a fresh text, as the profile functions fill a new file.
    IniFile ini = IniFile::FromText({});
    ini.WriteString("标题", "Subject", document.subject);
    ini.WriteString("发送时间", "DeliveryTime", "0");
    ini.WriteString("号码数目", "PhoneCount", std::to_string(numbers.size()));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ini.WriteString("电话号码", Numbered("PhoneNumber", i + 1), numbers[i]);
    MMSDocument::ShortNameCounters counters = document.shortNames;
    std::array<std::array<std::string, 3>, MMSDocument::kFrameCount> shortNames;
    std::size_t number = 0;
    auto put = [&](std::string_view key, const std::string& value) {
        ini.WriteString("帧文件", Numbered(key, number), value);
    };
    for (const PlannedFrame& out : planned) {
        const MMSFrame& frame = document.frames[out.slot];
        ++number;
        if (!out.picture.empty()) {
            shortNames[out.slot][0] = ShortName(counters.picture++, frame.ImageFileFullName);
            put("ImageFileFullName", out.picture);
            put("ImageFileShortName", shortNames[out.slot][0]);
            put("ImageFileSize", std::to_string(frame.ImageFileSize));
            put("ImageFileWidth", std::to_string(frame.ImageFileWidth));
            put("ImageFileHeight", std::to_string(frame.ImageFileHeight));
        }
        if (!out.sound.empty()) {
            shortNames[out.slot][1] = ShortName(counters.sound++, frame.AudioFileFullName);
            put("AudioFileFullName", out.sound);
            put("AudioFileShortName", shortNames[out.slot][1]);
            put("AudioFileSize", std::to_string(frame.AudioFileSize));
            put("AudioLen", std::to_string(frame.AudioLen));
        }
        if (!out.text.empty()) {
            shortNames[out.slot][2] = ShortName(counters.text++, ".txt");
            put("TxtFileFullName", out.text);
            put("TxtFileShortName", shortNames[out.slot][2]);
            put("TxtFileSize", std::to_string(frame.TxtFileSize));
        }
        put("PlayTime", std::to_string(std::int64_t{frame.PlayTime} * 1000));
    }
    if (number != 0) {
        ini.WriteString("帧数目", "FrameCount", std::to_string(number));
        ini.WriteString("彩信文件", "OutMMSFile", std::string(name) + ".mms");
    }

    const fs::path file = folder / files::FsPath(std::string(name) + ".ini");
    if (!files::AtomicReplace(file, ini.Text())) {
        result.kind = Result::Kind::IniFailed;
        return result;
    }

    // Only now, with the file on disk, does the document take what was written.
    document.shortNames = counters;
    for (const PlannedFrame& out : planned) {
        MMSFrame& frame = document.frames[out.slot];
        if (!out.picture.empty()) frame.ImageFileShortName = shortNames[out.slot][0];
        if (!out.sound.empty()) frame.AudioFileShortName = shortNames[out.slot][1];
        if (!out.text.empty()) frame.TxtFileShortName = shortNames[out.slot][2];
    }
    document.frameCount = static_cast<int>(number);
    result.documentFile = file;
    return result;
}

}  // namespace mervane
