/*
 * Plans bare names for a document's parts in its folder before anything is copied. The constructor
 * fixes the folder as an absolute, normalized path and stores the folded document file name.
 * AddSource records which sources already sit in that folder. TargetFor then gives each source a
 * name that no earlier plan took, that is not reserved and that no other source in the folder
 * holds, adding -2, -3 and so on to the stem until one is free.
 */
#include "mms/part_name_plan.h"

#include <cctype>

#include "common/file_names.h"
#include "common/gbk.h"
#include "mms/gbk_path.h"

namespace mervane {

namespace fs = std::filesystem;

namespace {

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

PartNamePlan::PartNamePlan(fs::path documentFolder, std::string_view documentName)
    : m_documentFile(gbk::FoldCaseAscii(std::string(documentName) + ".ini")) {
    if (documentFolder.is_relative()) documentFolder = fs::current_path() / documentFolder;
    m_folder = documentFolder.lexically_normal();
    // A trailing separator leaves an empty filename after normalizing; dropping it lets m_folder
    // compare equal to a source's parent_path.
    if (m_folder.filename().empty()) m_folder = m_folder.parent_path();
}

std::string PartNamePlan::Key(std::string_view gbkSource) const {
    fs::path path = files::FsPath(gbkSource);
    if (path.is_relative()) path = fs::current_path() / path;
    // Relative and absolute spellings of the same file, or ones containing "a/..", give one key.
    return path.lexically_normal().string();
}

void PartNamePlan::AddSource(std::string_view gbkSource) {
    const std::string key = Key(gbkSource);
    const fs::path path(key);
    // Only sources directly in the document folder could be overwritten by a copy, so only they
    // are recorded.
    if (path.parent_path() == m_folder)
        m_sourcesHere.emplace(gbk::FoldCaseAscii(files::GbkName(path.filename())), key);
}

bool PartNamePlan::IsReserved(std::string_view gbkName) const {
    const std::string folded = gbk::FoldCaseAscii(gbkName);
    if (folded == m_documentFile) return true;
    // The text files z001.txt ... z999.txt.
    if (folded.size() == 8 && folded[0] == 'z' && AllDigits(folded.substr(1, 3)) &&
        folded.substr(4) == ".txt")
        return true;
    // The adapters' frame-numbered copies: "3", "3.jpg".
    const std::string_view ext = gbkpath::Extension(folded);
    // The stem before the extension must be all digits: "3" and "3.jpg" are reserved, "3a.jpg" is
    // not.
    return AllDigits(std::string_view(folded).substr(0, folded.size() - ext.size()));
}

bool PartNamePlan::IsFree(const std::string& name, const std::string& sourceKey) const {
    const std::string folded = gbk::FoldCaseAscii(name);
    if (m_taken.count(folded) || IsReserved(name)) return false;
    auto here = m_sourcesHere.find(folded);
    // A name held by a source in the folder is free only for that same source, which then keeps
    // its own name.
    return here == m_sourcesHere.end() || here->second == sourceKey;
}

std::string PartNamePlan::TargetFor(std::string_view gbkSource) {
    const std::string key = Key(gbkSource);
    // A source already planned gets its earlier name back and takes no new one.
    if (auto planned = m_planned.find(key); planned != m_planned.end()) return planned->second;

    std::string bare(gbkpath::BareName(gbkSource));
    // An unsafe bare name becomes "part" plus the source's extension.
    if (!files::IsSafeName(bare)) bare = "part" + std::string(gbkpath::Extension(gbkSource));
    const std::string_view ext = gbkpath::Extension(bare);
    const std::string stem = bare.substr(0, bare.size() - ext.size());
    std::string name = bare;
    // Example: when photo.jpg is taken, the loop tries photo-2.jpg, then photo-3.jpg.
    for (int n = 2; !IsFree(name, key); ++n)
        name = stem + "-" + std::to_string(n) + std::string(ext);

    // Stored folded, so a later "PHOTO.JPG" counts as taken.
    m_taken.insert(gbk::FoldCaseAscii(name));
    m_planned.emplace(key, name);
    return name;
}

}  // namespace mervane
