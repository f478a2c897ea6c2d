#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/name_card.h"

namespace mervane {

// The card file of one group: one CardLine per line, CR LF (a bare LF is read too).
class ContactGroupFile {
public:
    // The valid cards of the file in file order. A missing file is an empty group; nullopt
    // when the file exists but cannot be read.
    static std::optional<std::vector<NameCard>> Read(const std::filesystem::path& file);
    // The file's bytes as Read takes them: "" for a missing file, nullopt when unreadable.
    static std::optional<std::string> ReadBytes(const std::filesystem::path& file);
    // The valid cards of a file's bytes.
    static std::vector<NameCard> Parse(std::string_view bytes);
    // The bytes Write stores.
    static std::string Format(const std::vector<NameCard>& cards);
    // Replaces the file atomically with the cards, CR LF after each line. False when it could
    // not be written; the old file is then unchanged.
    static bool Write(const std::filesystem::path& file, const std::vector<NameCard>& cards);
    // Adds the cards at the end (creating the file), each line ending in a bare LF as moves
    // always wrote them, first adding a line break when the old content does not end in one.
    // Written atomically: false leaves the old file unchanged.
    static bool Append(const std::filesystem::path& file, const std::vector<NameCard>& cards);
};

}  // namespace mervane
