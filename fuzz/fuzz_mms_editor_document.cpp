// A document file of any content is read into the editor's document without crashing, and
// everything read stays within its bounds: twelve frames, play times of 1 to 600 s, texts of
// at most 20 KB, marks and total size that agree with the slots. The parts live in memory: a
// few files that frames may name, and the copies an input makes go with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "mms/document_parts.h"
#include "mms/gbk_path.h"
#include "mms/mms_document.h"
#include "mms/mms_document_reader.h"

namespace {

// Runs MMSDocumentReader over the input with an in-memory DocumentParts whose paths are confined
// lexically to kProgramFolder, then checks the bounds of the document it fills. Resolve turns a
// frame's value into a key of m_files or refuses it. The other overrides answer only for keys
// present in the map, so a value resolving to any other path behaves like a missing file. Entries
// CopyBeside adds last only as long as this input's MemoryParts.
constexpr std::string_view kProgramFolder = "/p/";
constexpr std::string_view kDocumentFolder = "/p/SaveMMSFile/d/";

class MemoryParts : public mervane::DocumentParts {
public:
    std::optional<std::string> Resolve(std::string_view folder, std::string_view value) override {
        // A value holding a NUL is refused before any path handling.
        if (value.find('\0') != std::string_view::npos) return std::nullopt;
        std::string candidate(value);
        // Backslashes become slashes, so Windows-style relative values resolve like the others.
        for (char& c : candidate)
            if (c == '\\') c = '/';
        // A value not starting with '/' is taken relative to the document's folder.
        if (candidate.empty() || candidate.front() != '/')
            candidate = mervane::gbkpath::Join(folder, candidate);
        // Lexical only: the fuzzer touches no file.
        const std::string normal = std::filesystem::path(candidate).lexically_normal().string();
        // The prefix includes its slash, so "/pq/x" is refused, and "/p/" itself names no file.
        // For instance "../../other/b.gif" from the document folder normalises to "/p/other/b.gif"
        // and is accepted, while anything normalising above "/p/" is refused.
        if (!normal.starts_with(kProgramFolder) || normal.size() == kProgramFolder.size())
            return std::nullopt;
        return normal;
    }
    std::optional<std::uint64_t> Length(const std::string& path) override {
        auto it = m_files.find(path);
        if (it == m_files.end()) return std::nullopt;
        return it->second.size();
    }
    std::optional<std::string> Read(const std::string& path, std::size_t maxBytes) override {
        auto it = m_files.find(path);
        if (it == m_files.end()) return std::nullopt;
        return it->second.substr(0, maxBytes);
    }
    std::optional<std::pair<int, int>> PictureSize(const std::string& path) override {
        if (!m_files.count(path)) return std::nullopt;
        // Every known file reports 176 x 220, so any picture found satisfies the width and height
        // checks below.
        return std::pair{176, 220};
    }
    // A known sound lasts 3 s; an unknown path gives 0.
    int SoundLengthSeconds(const std::string& path) override { return m_files.count(path) ? 3 : 0; }
    bool CopyBeside(const std::string& path, std::string_view newName) override {
        auto it = m_files.find(path);
        if (it == m_files.end()) return false;
        // emplace keeps an existing entry of the same name rather than overwriting it.
        m_files.emplace(std::string(mervane::gbkpath::FolderOf(path)) + std::string(newName),
                        it->second);
        return true;
    }

private:
    // a.jpg gives a picture of some size, big.txt exceeds the text limit, and other/b.gif lies
    // inside the program folder but outside the document folder.
    std::map<std::string, std::string, std::less<>> m_files = {
        {"/p/SaveMMSFile/d/a.jpg", std::string(3000, 'j')},
        {"/p/SaveMMSFile/d/TempImage3.jpg", "\xFF\xD8\xFF\xD9"},
        {"/p/SaveMMSFile/d/z001.txt", "text"},
        {"/p/SaveMMSFile/d/big.txt", std::string(30000, 't')},
        {"/p/SaveMMSFile/d/s.mid", "MThd"},
        {"/p/other/b.gif", "GIF89a"},
    };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryParts parts;
    mervane::MMSDocument document;
    const std::string_view ini(reinterpret_cast<const char*>(data), size);
    mervane::MMSDocumentReader(parts).Read(ini, kDocumentFolder, document, 5);

    using mervane::MMSDocument;
    // frameCount must stay within 0 to kFrameCount whatever the input declares.
    if (document.frameCount < 0 || document.frameCount > MMSDocument::kFrameCount) std::abort();
    if (document.subject.size() > MMSDocument::kMaxSubjectBytes) std::abort();
    // Summed in 64 bits, so large part sizes cannot wrap before the comparison with totalSize.
    std::int64_t total = 0;
    for (const mervane::MMSFrame& frame : document.frames) {
        if (frame.PlayTime < MMSDocument::kMinPlayTime ||
            frame.PlayTime > MMSDocument::kMaxPlayTime)
            std::abort();
        if (frame.Text.size() > MMSDocument::kMaxTextBytes) std::abort();
        if (frame.HasPicture() && (frame.ImageFileWidth < 1 || frame.ImageFileHeight < 1))
            std::abort();
        total += frame.Size();
    }
    if (total != document.totalSize) std::abort();
    return 0;
}
