#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace mervane {

// The bare names the parts of a document take in its folder, planned before anything is
// copied. A part keeps its own bare name unless that name is taken by another part, would
// overwrite the file another part is still read from, or is one the folder's other files
// take: the text files "z%03d.txt", the document file "NAME.ini", and the frame-numbered
// copies ("3.jpg") the channel adapters make beside a send snapshot's parts. It then becomes
// "stem-2.ext", "stem-3.ext", ...
class PartNamePlan {
public:
    // documentFolder: where the parts go; documentName: the GBK name of the document.
    PartNamePlan(std::filesystem::path documentFolder, std::string_view documentName);

    // Every source is announced before the first TargetFor, so that no target is planned onto
    // a file a later part still has to be read from.
    void AddSource(std::string_view gbkSource);
    // The GBK bare name of the source's copy; the same source always gets the same name.
    std::string TargetFor(std::string_view gbkSource);

    // True for the names the document's other files take.
    bool IsReserved(std::string_view gbkName) const;

private:
    std::string Key(std::string_view gbkSource) const;
    bool IsFree(const std::string& name, const std::string& sourceKey) const;

    std::filesystem::path m_folder;
    std::string m_documentFile;                        // "NAME.ini", folded
    std::map<std::string, std::string> m_planned;      // source key -> bare name
    std::set<std::string> m_taken;                     // folded bare names planned
    std::map<std::string, std::string> m_sourcesHere;  // folded name in the folder -> source key
};

}  // namespace mervane
