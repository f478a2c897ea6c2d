/*
 * Reads and writes a group's card file as one CardLine per line. Read fetches the bytes (a missing
 * file as empty) and Parse keeps the lines CardLine accepts. Write replaces the file with CR LF
 * lines, while Append reads the old content and replaces the file with it plus LF-ended lines.
 */
#include "addressbook/contact_group_file.h"

#include <algorithm>
#include <string_view>

#include "addressbook/card_line.h"
#include "common/files.h"

namespace mervane {

namespace {

void AppendLines(std::string& bytes, const std::vector<NameCard>& cards, std::string_view lineEnd) {
    for (const NameCard& card : cards) {
        bytes += CardLine::Format(card);
        bytes += lineEnd;
    }
}

}  // namespace

std::optional<std::vector<NameCard>> ContactGroupFile::Read(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadBytes(file);
    if (!bytes) return std::nullopt;
    return Parse(*bytes);
}

std::optional<std::string> ContactGroupFile::ReadBytes(const std::filesystem::path& file) {
    if (!files::FileExists(file)) return std::string();
    return files::ReadFile(file);
}

std::vector<NameCard> ContactGroupFile::Parse(std::string_view bytes) {
    std::vector<NameCard> cards;
    // One card per newline plus one for a last line without a break is the most Parse can add.
    cards.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // The segment still holds any CR before the LF; lines CardLine rejects are dropped
        // silently.
        if (auto card = CardLine::Parse(rest.substr(0, end))) cards.push_back(std::move(*card));
        // npos means the last line had no break, and substr(0, npos) has already taken the rest.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return cards;
}

std::string ContactGroupFile::Format(const std::vector<NameCard>& cards) {
    std::string bytes;
    AppendLines(bytes, cards, "\r\n");
    return bytes;
}

bool ContactGroupFile::Write(const std::filesystem::path& file,
                             const std::vector<NameCard>& cards) {
    return files::AtomicReplace(file, Format(cards));
}

bool ContactGroupFile::Append(const std::filesystem::path& file,
                              const std::vector<NameCard>& cards) {
    std::string bytes;
    if (files::FileExists(file)) {
        std::optional<std::string> old = files::ReadFile(file);
        if (!old) return false;
        bytes = std::move(*old);
        // Without it the first moved card would join the last line of the file.
        if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
    }
    // Moved cards have always been appended with a bare LF; readers take both.
    AppendLines(bytes, cards, "\n");
    return files::AtomicReplace(file, bytes);
}

}  // namespace mervane
