/*
 * Cuts values out of provider answers by their surrounding markers. Find is the single place where
 * a string search becomes a position or -1, and FindBetween and ExtractBetween build on it.
 * ReadBalance and LeadingNumber read numbers through LeadingInt; LeadingNumber first checks that a
 * digit is really there.
 */
#include "channels/answer_text.h"

#include "common/numbers.h"

namespace mervane::answer {

int Find(std::string_view text, std::string_view marker, std::size_t from) {
    if (from > text.size()) return -1;
    std::size_t at = text.find(marker, from);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<Between> FindBetween(std::string_view text, std::string_view open,
                                   std::string_view close, std::size_t from, MissingClose missing) {
    int at = Find(text, open, from);
    if (at < 0) return std::nullopt;
    // The value starts right after the opening marker, and the closing marker is searched from
    // there; for "<a>5</a>" with "<a>" and "</a>", start is 3, the close is found at 4, the value
    // is "5" and next is 4 + 4 = 8.
    std::size_t start = static_cast<std::size_t>(at) + open.size();
    int end = Find(text, close, start);
    if (end < 0) {
        if (missing == MissingClose::Fail) return std::nullopt;
        return Between{text.substr(start), text.size()};
    }
    std::size_t stop = static_cast<std::size_t>(end);
    return Between{text.substr(start, stop - start), stop + close.size()};
}

std::optional<std::string> ExtractBetween(std::string_view text, std::string_view open,
                                          std::string_view close, MissingClose missing) {
    auto found = FindBetween(text, open, close, 0, missing);
    if (!found) return std::nullopt;
    return std::string(found->value);
}

std::int64_t ReadBalance(std::string_view text) {
    return static_cast<std::int64_t>(LeadingInt(text));
}

std::optional<int> LeadingNumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\r\n");
    if (at != std::string_view::npos && (text[at] == '-' || text[at] == '+')) ++at;
    // Rejects an empty or blank text, and a sign that is the last byte or is followed by a
    // non-digit, as in "-" or " +x".
    if (at == std::string_view::npos || at >= text.size() || text[at] < '0' || text[at] > '9')
        return std::nullopt;
    return LeadingInt(text);
}

}  // namespace mervane::answer
