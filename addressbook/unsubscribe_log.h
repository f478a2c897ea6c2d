#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

namespace mervane {

// "Parameter/unsubscribe.log": one line for every number an unsubscribe reply put on the
// blacklist, so the user can see who left, when and with which words. GBK, CR LF, four fields
// separated by TAB: the time (14 digits), the number, the reply's text and the group file
// changed; backslash, TAB, CR and LF inside a field are written "\\", "\t", "\r", "\n".
class UnsubscribeLog {
public:
    struct Entry {
        std::string time14;
        std::string number;
        std::string text;
        std::string groupFile;  // relative to the program folder
    };

    explicit UnsubscribeLog(const std::filesystem::path& programFolder);

    const std::filesystem::path& File() const { return m_file; }
    // Appends one line with a single write, so two programs logging at once never mix their
    // lines. False when the file could not be written.
    bool Append(const Entry& entry) const;
    // The numbers of every line (empty when there is no log).
    std::unordered_set<std::string> Numbers() const;

    // A field as the log writes it. GBK-aware: a trail byte 0x5C is part of its character, not
    // a backslash.
    static std::string Escape(const std::string& field);

private:
    std::filesystem::path m_file;
};

}  // namespace mervane
