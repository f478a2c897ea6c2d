/*
 * Adds the numbers of a text file to a send list, one line at a time. NumberLine classifies each
 * line: single numbers are added directly, and ranges are expanded one number at a time by
 * incrementing. Each add is tallied by its outcome. Once a line does not fit or the list fills,
 * every later number is only counted as left out.
 */
#include "messaging/number_file_import.h"

#include <algorithm>

#include "common/files.h"
#include "messaging/number_line.h"
#include "messaging/send_list.h"

namespace mervane {

namespace {

void Count(SendList::Outcome outcome, NumberFileImport::Counts& counts) {
    // Any other outcome leaves every count unchanged.
    if (outcome == SendList::Outcome::Added)
        ++counts.added;
    else if (outcome == SendList::Outcome::Refused)
        ++counts.refused;
    else if (outcome == SendList::Outcome::Invalid)
        ++counts.skipped;
}

}  // namespace

NumberFileImport::Counts NumberFileImport::Run(std::string_view text, SendList& list) {
    Counts counts;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A list that is already full sends every number into leftOut.
    bool stopped = list.Full();
    // A line is a number more often than not: the index is made ready for them all at once.
    list.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const NumberLine line = NumberLine::Parse(text.substr(0, end));
        // A final line with no newline empties the text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        if (line.kind == NumberLine::Kind::Skipped) ++counts.skipped;
        if (line.kind != NumberLine::Kind::Number && line.kind != NumberLine::Kind::Range) continue;
        // A range is never split. With 30 places left, a range of 50 adds none and counts 50 left
        // out, and every later line is then left out too, even a short one.
        if (stopped || line.count > list.RoomLeft()) {
            stopped = true;
            counts.leftOut += line.count;
            continue;
        }
        if (line.kind == NumberLine::Kind::Number) {
            Count(list.Add({}, line.first), counts);
        } else {
            std::string number = line.first;
            for (std::uint64_t i = 0; i < line.count; ++i, NumberLine::Increment(number))
                Count(list.Add({}, number), counts);
        }
        // A list filled exactly at the end of a line still stops the lines after it.
        if (list.Full()) stopped = true;
    }
    counts.full = stopped;
    return counts;
}

std::optional<NumberFileImport::Counts> NumberFileImport::RunFile(const std::filesystem::path& file,
                                                                  SendList& list) {
    const std::optional<std::string> bytes = files::ReadFile(file);
    // An unreadable file gives nullopt, while an empty one gives zero counts.
    if (!bytes) return std::nullopt;
    return Run(*bytes, list);
}

}  // namespace mervane
