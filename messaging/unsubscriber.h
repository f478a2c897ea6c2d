#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "records/record_folder.h"
#include "records/record_writer.h"

namespace mervane {

class UnsubscribeWords;

// Puts the senders of unsubscribe replies on the blacklist group "黑名单" (made when the book
// has none), one card each, named after the contact when the address book knows the number,
// else the number; a number already on it (compared as the send lists compare numbers) is left
// alone. The group file is written atomically and each new card is logged (UnsubscribeLog).
// The replies themselves stay received records.
class Unsubscriber {
public:
    struct Result {
        std::vector<std::string> numbers;  // put on the blacklist now, as their cards hold them
        std::size_t failed = 0;            // unsubscribe replies that could not reach the blacklist
    };

    Unsubscriber(std::filesystem::path programFolder, NameLookup lookup)
        : m_programFolder(std::move(programFolder)), m_lookup(std::move(lookup)) {}

    Result Apply(std::span<const RecordEntry> replies, const UnsubscribeWords& words) const;

    // The group file as the log names it, relative to the program folder.
    static std::string GroupFileForLog();

private:
    std::string NameOf(const std::string& number, const std::string& key) const;

    std::filesystem::path m_programFolder;
    NameLookup m_lookup;
};

}  // namespace mervane
