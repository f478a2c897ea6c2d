/*
 * Reads request fields and number lists from wire text. ParseFields turns query or form text into
 * a multimap of decoded fields, the Call accessors look one field up, and SplitNumbers splits a
 * recipient list.
 */
#include "sandbox/sandbox_types.h"

#include "common/digest.h"

namespace mervane::sandbox {

namespace {

std::string First(const Params& params, const std::string& key) {
    auto it = params.find(key);
    // A missing field and an empty one both read as empty.
    return it == params.end() ? std::string() : it->second;
}

}  // namespace

std::string Call::Query(const std::string& key) const { return First(query, key); }

std::string Call::Form(const std::string& key) const { return First(form, key); }

Params ParseFields(const std::string& text) {
    Params fields;
    std::size_t pos = 0;
    // Running until pos passes the size handles a last piece with no trailing '&'. Empty pieces
    // from a leading, doubled or trailing '&' are skipped, and a piece without '=' becomes a key
    // with an empty value: "&a=1&&b" gives a=1 and b.
    while (pos <= text.size()) {
        std::size_t end = text.find('&', pos);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(pos, end - pos);
        if (!piece.empty()) {
            std::size_t eq = piece.find('=');
            std::string key = PercentDecode(piece.substr(0, eq));
            std::string value =
                eq == std::string::npos ? std::string() : PercentDecode(piece.substr(eq + 1));
            fields.emplace(std::move(key), std::move(value));
        }
        pos = end + 1;
    }
    return fields;
}

std::vector<std::string> SplitNumbers(const std::string& text) {
    std::vector<std::string> numbers;
    std::string current;
    for (char c : text) {
        if (c == ',' || c == ';') {
            if (!current.empty()) numbers.push_back(current);
            current.clear();
        } else if (c != ' ' && c != '\r' && c != '\n') {
            current += c;
        }
    }
    if (!current.empty()) numbers.push_back(current);
    return numbers;
}

}  // namespace mervane::sandbox
